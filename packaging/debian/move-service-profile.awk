# Part of move-service-profile: the first file is the old profile, whose [CV2] and [Devices]
# values replace the lines for their keys in the second, the conffile, written to standard output;
# the names of the keys moved go to standard error.
function group_of(line) { sub(/^[ \t]*\[/, "", line); sub(/\][ \t]*$/, "", line); return line }
# The values still to place in the group that ends here, then the group is left.
function flush(g,   k) {
  for (k in value) if (index(k, g SUBSEP) == 1 && !(k in placed)) { print substr(k, length(g) + 2) "=" value[k]; placed[k] = 1 }
}
FNR == NR {
  if ($0 ~ /^[ \t]*\[.*\][ \t]*$/) { g = group_of($0); next }
  if ((g == "CV2" || g == "Devices") && match($0, /^[A-Za-z0-9]+=/)) {
    key = substr($0, 1, RLENGTH - 1)
    value[g SUBSEP key] = substr($0, RLENGTH + 1)
    order[++n] = g SUBSEP key
    groups[g] = 1
  }
  next
}
/^[ \t]*\[.*\][ \t]*$/ { if (cur != "") flush(cur); cur = group_of($0); seen[cur] = 1; print; next }
{
  line = $0
  sub(/^#[ \t]*/, "", line)
  if (cur != "" && match(line, /^[A-Za-z0-9]+=/)) {
    k = cur SUBSEP substr(line, 1, RLENGTH - 1)
    if ((k in value) && !(k in placed)) { print substr(k, length(cur) + 2) "=" value[k]; placed[k] = 1; next }
    # A line that sets the key after the moved value would win over it: it stays, commented out.
    if ((k in placed) && $0 !~ /^#/) { print "#" $0; next }
  }
  print
}
END {
  if (cur != "") flush(cur)
  for (g in groups) if (!(g in seen)) { print ""; print "[" g "]"; flush(g) }
  for (i = 1; i <= n; i++) { split(order[i], part, SUBSEP); names = names (names == "" ? "" : ", ") part[2] }
  print names > "/dev/stderr"
}
