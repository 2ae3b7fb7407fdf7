#!/bin/sh
# Checks manual pages as `man -l` shows them: groff formats each without a warning, and the page has
# the sections every page of ours promises. Exit 77 (skipped) when man or groff is not installed.
command -v man >/dev/null 2>&1 && command -v groff >/dev/null 2>&1 || { echo "man or groff missing"; exit 77; }
status=0
for page in "$@"; do
  warnings=$(gzip -dc "$page" | groff -ww -z -man 2>&1)
  if [ -n "$warnings" ]; then
    echo "$page: groff warnings:"; echo "$warnings"; status=1
  fi
  text=$(MANWIDTH=80 man -l "$page" 2>&1)
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLE; do
    printf '%s\n' "$text" | grep -q "^$section\$" || { echo "$page: no section $section"; status=1; }
  done
  printf '%s\n' "$text" | grep -q -- '--version' || { echo "$page: --version not described"; status=1; }
done
exit $status
