# The peer of VARPO: fields 1, 2 and 5 of every entry, comments unchanged,
# CR LF line ends.
BEGIN { FS = OFS = ","; ORS = "\r\n" }
{ sub(/\r$/, "") }
/^;/ { print; next }
{ print $1, $2, "-", "-", $5, "", "", "" }
