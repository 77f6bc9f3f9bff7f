# Sums up a ctest run from the JUnit file it wrote (ctest --output-junit):
# one line per skipped test or Qt Test case (with the reason it gave), one per
# failed test, then one line of counts. Used by test.sh.
#   awk -v kind=tests -v fixtures=DIR -f test-summary.awk FILE
#   awk -v kind=fuzz -v seconds=N -f test-summary.awk FILE
function attr(line, key) {
  if (!match(line, key "=\"[^\"]*\"")) return ""
  return substr(line, RSTART + length(key) + 2, RLENGTH - length(key) - 3)
}
function text(s) {
  gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
  gsub(/&apos;/, "'", s); gsub(/&amp;/, "\\&", s)
  return s
}
function skip(why) {
  skips[++nskips] = "skipped: " name ": " why
  if (fixtures == "" || index(why, fixtures) == 0) other = 1
}

/<testcase / { name = text(attr($0, "name")); status = attr($0, "status"); message = ""; next }
/<skipped / { message = attr($0, "message"); next }
reason { reason = 0; skip(text($0)); next }
/: Skipped$/ { reason = 1; next }  # GoogleTest: the reason is on the next line
/^SKIP   : / { s = text($0); sub(/^SKIP   : /, "", s); skip(s); cases++; next }  # Qt Test
/<\/testcase>/ {
  total++
  if (status == "run") passed++
  else if (status == "notrun" && message == "SKIP_REGULAR_EXPRESSION_MATCHED") skipped++
  else if (status == "disabled") disabled++
  else failures[++failed] = "failed: " name
}

END {
  for (i = 1; i <= nskips; i++) print skips[i]
  for (i = 1; i <= failed; i++) print failures[i]
  if (kind == "fuzz") {
    printf "fuzz: %d targets ran for %s s each, %d failed\n", total, seconds, failed
    exit
  }
  line = sprintf("tests: %d passed, %d failed, %d skipped", passed, failed, skipped)
  if (disabled) line = line sprintf(", %d disabled", disabled)
  if (cases) line = line sprintf(", %d cases skipped within tests that ran", cases)
  if (nskips) {
    if (other) why = "see the skipped lines above"
    else if (system("test -d \"" fixtures "\"") != 0) why = "no real drawings: " fixtures " is absent; ZV_FIXTURES_DIR=/path ./test.sh names another folder"
    else why = "real drawings missing from " fixtures
    line = line " (" why ")"
  }
  print line
}
