# The peer of KRUNE with a list of zones: the first file names the zones, one
# a line; the lines of those zones of the second, without comments.
BEGIN { FS = "," }
NR == FNR { want[$1]; next }
$1 == "Zone" { on = ($2 in want) }
on && !/^;/
