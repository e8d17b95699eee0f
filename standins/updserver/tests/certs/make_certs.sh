#!/usr/bin/env bash
# Makes the test certificates of the update server stand-in's tests (the
# platform's Internet functions' and the update engine's): a test CA,
# a server certificate for "updates.test" it signed, one it signed that has
# expired, and one for the same name from a foreign CA. Run once; the output
# is committed.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }
ca() {  # name subject
  key "$work/$1.key"
  openssl req -x509 -new -key "$work/$1.key" -subj "/CN=$2" -days 36500 -sha256 \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" -out "$1.pem"
}
leaf() {  # name ca startdate enddate
  key "$1.key"
  openssl req -new -key "$1.key" -subj "/CN=updates.test" -out "$work/$1.csr"
  mkdir -p "$work/db.$1"
  : >"$work/db.$1/index.txt"
  cat >"$work/$1.cnf" <<CNF
[ca]
default_ca = test
[test]
database = $work/db.$1/index.txt
new_certs_dir = $work/db.$1
serial = $work/db.$1/serial
default_md = sha256
policy = any
unique_subject = no
copy_extensions = none
x509_extensions = leaf
[any]
commonName = supplied
[leaf]
basicConstraints = CA:FALSE
subjectAltName = DNS:updates.test
extendedKeyUsage = serverAuth
CNF
  echo 1000 >"$work/db.$1/serial"
  openssl ca -batch -config "$work/$1.cnf" -cert "$2.pem" -keyfile "$work/$2.key" -startdate "$3" -enddate "$4" \
    -in "$work/$1.csr" -out "$1.pem" -notext 2>/dev/null
}
ca test_ca "updserver test CA"
ca foreign_ca "updserver foreign CA"
leaf server test_ca 20200101000000Z 21200101000000Z
leaf expired test_ca 20000101000000Z 20010101000000Z
leaf foreign foreign_ca 20200101000000Z 21200101000000Z
rm foreign_ca.pem
