#!/usr/bin/env bash
# Writes a generated record file to standard output: the usual layout (label, blank line, fields, blank line
# before the next label), about 1,000 bytes a record in TAGed lines of varied length, CR LF ends. The same
# RECORDS always give the same bytes, so the benchmarks that use it compare like with like.
#   bench/make-record-file.sh RECORDS > FILE.PRO
set -euo pipefail
records=${1:?usage: $0 RECORDS}
awk -v records="$records" 'BEGIN {
    srand(11);
    words = "alpha beta gamma delta epsilon record index filter query ranking sorting label online " \
            "database session capture retrieval citation journal abstract author title source";
    nw = split(words, w, " ");
    for (n = 1; n <= records; n++) {
        if (n > 1) printf "\r\n";
        printf "Record - %d\r\n\r\n", n;
        printf "TI- %s %s of the %s\r\n", w[n % nw + 1], w[(n * 3) % nw + 1], w[(n * 5) % nw + 1];
        printf "AU- %s, J.; %s, K.\r\n", w[(n * 7) % nw + 1], w[(n * 11) % nw + 1];
        lines = 10 + n % 5;
        for (i = 0; i < lines; i++) {
            s = "    ";
            len = 50 + (n * (i + 3)) % 40;
            while (length(s) < len) s = s w[int(rand() * nw) + 1] " ";
            printf "%s\r\n", s;
        }
    }
}'
