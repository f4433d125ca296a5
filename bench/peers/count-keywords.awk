# The peer of SELDE: how many lines bear each first field, comments passed over.
BEGIN { FS = "," }
!/^;/ { n[$1]++ }
END { for (k in n) print k, n[k] }
