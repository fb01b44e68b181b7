#!/bin/sh
# Makes the key material of the trading protocol's authentication envelope
# into DIR (created when missing):
#   server.key  server's RSA private key (PEM)            - read by tradesrv
#   server.crt  server's certificate (PEM X.509)          - read by the client
#   client.key  client's RSA private key (PEM)            - kept for reference
#   client.crt  client's certificate (PEM X.509)          - read by tradesrv
#   client.pfx  client key + certificate (PKCS#12)        - read by the client
# All keys are 1024-bit RSA. The PKCS#12 password is $PFX_PASSWORD, default
# "907150" (the client's default setting).
set -eu
if [ $# -ne 1 ]; then
  echo "usage: make-certs.sh DIR" >&2
  exit 2
fi
dir=$1
pass=${PFX_PASSWORD:-907150}
mkdir -p "$dir"
cd "$dir"
openssl req -x509 -newkey rsa:1024 -nodes -keyout server.key -out server.crt \
  -days 3650 -subj "/CN=tradesrv" 2>/dev/null
openssl req -x509 -newkey rsa:1024 -nodes -keyout client.key -out client.crt \
  -days 3650 -subj "/CN=tradeclient" 2>/dev/null
openssl pkcs12 -export -inkey client.key -in client.crt -out client.pfx \
  -passout "pass:$pass" 2>/dev/null
chmod 600 server.key client.key client.pfx
