#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes throw-away certificates for the TLS tests in DIR (never committed):
#   ca.pem                           the test authority clients are told to trust
#   server.pem, server.key           127.0.0.1 and localhost, signed by ca.pem
#   wrong-name.pem, wrong-name.key   signed by ca.pem, but for another host name
#   expired.pem, expired.key         signed by ca.pem for 127.0.0.1 and localhost, out of date
#   other-ca.pem                     an authority that signed none of them
# Usage: scripts/test_certs.sh DIR
set -euo pipefail
dir=${1:?folder for the certificates}
mkdir -p "$dir"
cd "$dir"
umask 077

authority() {  # NAME CN
    openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 30 -subj "/CN=$2" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
        -keyout "$1.key" -out "$1.pem" 2>/dev/null
}

leaf() {  # NAME CN SAN [DAYS]   (-1 days: valid until a day before it was made)
    openssl req -newkey rsa:2048 -nodes -sha256 -subj "/CN=$2" -keyout "$1.key" -out "$1.csr" 2>/dev/null
    printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$3" > "$1.ext"
    openssl x509 -req -sha256 -days "${4:-30}" -in "$1.csr" -CA ca.pem -CAkey ca.key -CAcreateserial \
        -extfile "$1.ext" -out "$1.pem" 2>/dev/null
    rm -f "$1.csr" "$1.ext"
}

authority ca "Tarnwell test authority"
authority other-ca "Tarnwell other authority"
leaf server 127.0.0.1 "IP:127.0.0.1,DNS:localhost"
leaf wrong-name wrong.invalid "DNS:wrong.invalid"
leaf expired 127.0.0.1 "IP:127.0.0.1,DNS:localhost" -1
rm -f other-ca.key ca.srl
chmod 644 ./*.pem
