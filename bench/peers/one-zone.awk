# The peer of KRUNE with one zone selected (-v zone=N): the zone's lines
# without comments, stopping at the next Zone line.
BEGIN { FS = "," }
$1 == "Zone" { if (on) exit; on = ($2 == zone) }
on && !/^;/
