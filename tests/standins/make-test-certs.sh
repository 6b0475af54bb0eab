#!/usr/bin/env bash
# Makes the TLS material of the stand-in peers, once per test run (a CTest fixture):
#   ca.pem            the test CA the client is told to trust
#   server.pem/.key   a certificate for 127.0.0.1 and localhost signed by that CA
#   untrusted.pem/.key the same names signed by another CA nobody trusts
#   wronghost.pem/.key a certificate signed by the test CA for another host only
# Short-lived EC keys: quick to make, never useful outside this run.
set -euo pipefail
out=${1:?usage: make-test-certs.sh OUTDIR}
mkdir -p "$out"
cd "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

make_ca() { # name
    openssl req -x509 -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$tmp/$1.key" -out "$tmp/$1.pem" -days 3 -subj "/CN=KIV $1" \
        -addext "basicConstraints=critical,CA:TRUE" \
        -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
}
make_leaf() { # ca name [common-name subject-alt-names]
    local cn=${3:-127.0.0.1} san=${4:-IP:127.0.0.1,DNS:localhost}
    openssl req -new -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
        -keyout "$tmp/$2.key" -out "$tmp/$2.csr" -subj "/CN=$cn" 2>/dev/null
    printf '%s\n' "basicConstraints=CA:FALSE" "keyUsage=critical,digitalSignature" \
        "extendedKeyUsage=serverAuth" "subjectAltName=$san" \
        > "$tmp/$2.ext"
    openssl x509 -req -in "$tmp/$2.csr" -CA "$tmp/$1.pem" -CAkey "$tmp/$1.key" \
        -CAcreateserial -CAserial "$tmp/$1.srl" -days 2 -extfile "$tmp/$2.ext" \
        -out "$tmp/$2.pem" 2>/dev/null
}

make_ca test-ca
make_leaf test-ca server
make_leaf test-ca wronghost wrong.kiv.test DNS:wrong.kiv.test
make_ca other-ca
make_leaf other-ca untrusted

cp "$tmp/test-ca.pem" ca.pem
cp "$tmp/server.pem" server.pem
cp "$tmp/server.key" server.key
cp "$tmp/untrusted.pem" untrusted.pem
cp "$tmp/untrusted.key" untrusted.key
cp "$tmp/wronghost.pem" wronghost.pem
cp "$tmp/wronghost.key" wronghost.key
chmod 600 server.key untrusted.key wronghost.key
