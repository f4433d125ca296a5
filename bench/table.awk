# The table of bench/run, and the targets met or missed. Its input files, in
# order: the hyperfine CSV of the 150 MB, 1 MB and one-line lists, then the
# peak memory (name TAB KiB) on the 150 MB and 1 MB lists, MENDO's and then
# TROVO's on 10 MB and 150 MB (ten/big TAB KiB), then the hyperfine CSV of
# MENDO beside 10,000 copies of one nodediff; -v bytes= the size of the
# 150 MB list.
FNR == 1 { part++ }
part <= 3 && FNR > 1 {
  # hyperfine CSV: command,mean,stddev,median,user,system,min,max; names
  # with a comma come quoted.
  line = $0
  if (substr(line, 1, 1) == "\"") {
    end = index(substr(line, 2), "\"")
    name = substr(line, 2, end - 1)
    rest = substr(line, end + 3)
  } else {
    name = substr(line, 1, index(line, ",") - 1)
    rest = substr(line, length(name) + 2)
  }
  split(rest, v, ",")
  median[part, name] = v[3]
  if (part == 1) order[++rows] = name
  next
}
part == 4 { rss_big[$1] = $2; next }
part == 5 { rss_small[$1] = $2; next }
part == 6 { rss_mendo[$1] = $2; next }
part == 7 { rss_trovo[$1] = $2; next }
part == 8 && FNR > 1 {
  # One row, its name quoted (it holds a comma).
  end = index(substr($0, 2), "\"")
  copies_name = substr($0, 2, end - 1)
  split(substr($0, end + 3), v, ",")
  copies_median = v[3]
  next
}
END {
  limit["SELDE"] = limit["TROVO"] = "wc|-l (limit of SELDE)"
  limit["VARPO"] = limit["KRUNE"] = limit["MENDO"] = "cat|> OUT (limit of VARPO, KRUNE)"
  peer["SELDE|-All"] = peer["SELDE|-Summary"] = "mawk|count keywords (peer of SELDE)"
  peer["VARPO|> OUT"] = "mawk|fields 1,2,5 (peer of VARPO)"
  peer["TROVO|text found nowhere"] = "grep|-ci absent text (peer of TROVO)"
  fmt = "%-6s %-36s %9s %8s %8s %8s %9s %9s %9s\n"
  printf fmt, "tool", "workload", "150MB ms", "MB/s", "/limit", "peer/", "1MB ms", "RSS 1MB", "RSS150MB"
  printf fmt, "", "", "median", "", "", "", "median", "KiB", "KiB"
  for (i = 1; i <= rows; i++) {
    name = order[i]
    split(name, part_of, "|")
    tool = part_of[1]
    t = median[1, name]
    ratio = peer_ratio = "-"
    if (tool in limit) ratio = sprintf("%.2f", t / median[1, limit[tool]])
    p = peer[name]
    if (tool == "KRUNE") p = (name ~ /every/) ? "mawk|every zone (peer of KRUNE)" : "mawk|one zone (peer of KRUNE)"
    if (p != "") peer_ratio = sprintf("%.1f", median[1, p] / t)
    printf fmt, tool, part_of[2], sprintf("%.1f", t * 1000), sprintf("%.0f", bytes / t / 1e6),
      ratio, peer_ratio, sprintf("%.2f", median[2, name] * 1000), rss_small[name], rss_big[name]
    if (name ~ / --verify$/) {
      # The check against the same run without it.
      plain = substr(name, 1, length(name) - length(" --verify"))
      cost = t / median[1, plain] - 1
      if (name ~ /early stop/)
        check(name, 1, sprintf("%+.0f %% over the early stop: reads the whole list (no target)", cost * 100))
      else
        check(name, cost <= 0.10, sprintf("%+.1f %% over the run without --verify (target 10 %%)", cost * 100))
      continue
    }
    if (tool == "MENDO") {
      # Made and checked in a temporary file, then copied out: no peer, and
      # its memory apart (below).
      check(name, t / median[1, limit[tool]] <= 1.5,
        sprintf("%.2f x its limit (target 1.5)", t / median[1, limit[tool]]))
      # Its threads make the peak vary by some 50 KiB from run to run.
      check(name, rss_mendo["big"] - rss_mendo["ten"] <= 256 && rss_mendo["ten"] - rss_mendo["big"] <= 256,
        sprintf("peak RSS %d KiB on 10 MB, %d KiB on 150 MB (target: the same within 256)",
          rss_mendo["ten"], rss_mendo["big"]))
      continue
    }
    if (tool in limit) {
      target = (tool == "SELDE" || tool == "TROVO") ? 3 : 1.5
      if (name !~ /early stop/)
        check(name, t / median[1, limit[tool]] <= target,
          sprintf("%.2f x its limit (target %.1f)", t / median[1, limit[tool]], target))
      if (tool == "TROVO" && name ~ /early stop/)
        check(name, 1, sprintf("%.2f x wc -l: stops halfway (no target)", t / median[1, limit[tool]]))
      if (tool != "TROVO")
        check(name, median[1, p] / t >= 10, sprintf("%.1f x faster than mawk (target 10)", median[1, p] / t))
      if (tool == "TROVO" && p != "")
        check(name, 1, sprintf("%.1f x faster than grep -ci (no target)", median[1, p] / t))
      if (tool == "TROVO" && name == "TROVO|text found nowhere")
        check(name, rss_trovo["big"] < 4096 && rss_trovo["big"] - rss_trovo["ten"] <= 64 && rss_trovo["ten"] - rss_trovo["big"] <= 64,
          sprintf("peak RSS %d KiB on 10 MB, %d KiB on 150 MB (target < 4096, same within 64)",
            rss_trovo["ten"], rss_trovo["big"]))
      check(name, rss_big[name] < 4096 && rss_big[name] - rss_small[name] <= 64 && rss_small[name] - rss_big[name] <= 64,
        sprintf("peak RSS %d / %d KiB (target < 4096, same within 64)", rss_small[name], rss_big[name]))
      startup = (median[3, name] - median[3, "cat|> OUT (limit of VARPO, KRUNE)"]) * 1000
      check(name, startup <= 2, sprintf("one-line input: %.2f ms over cat (target 2)", startup))
    }
  }
  print ""
  if (copies_name != "") {
    split(copies_name, part_of, "|")
    printf "%-6s %-60s %9s\n", "MENDO", part_of[2], sprintf("%.1f ms", copies_median * 1000)
    check(copies_name, copies_median <= 5,
      sprintf("%.2f s (target: seconds, at most 5)", copies_median))
  }
  print ""
  print "Ratios: /limit = tool time / limit time; peer/ = mawk time / tool time."
  print "The early-stop KRUNE reads only up to the end of its zone, so it has no limit target;"
  print "with --verify it reads the whole list."
  print ""
  for (i = 1; i <= checks; i++) print check_line[i]
}
function check(name, ok, text) {
  check_line[++checks] = sprintf("%-7s %-44s %s", ok ? "ok" : "MISSED", name, text)
}
