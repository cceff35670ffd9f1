#!/usr/bin/env bash
# After export_packet.js: the one folder in Downloads holds the packet the
# window printed, the certificate under its number, and SHA256SUMS.txt, which
# sha256sum accepts. Run by run_print.sh --check with the run's HOME.
set -eu
certificate_sha256=3c4f2747350075bd5408239d9a7620b27b456ffa220a32a5e35f307a09145228

shopt -s nullglob
folders=("$HOME/Downloads/Peer Review Packet "*)
[ "${#folders[@]}" -eq 1 ] || { echo "expected one export folder, found: ${folders[*]:-none}"; exit 1; }
cd "${folders[0]}"
listing=$(ls -1)
echo "$listing"
pdfs=(Peer\ Review\ Packet\ *.pdf)
[ "${#pdfs[@]}" -eq 1 ] || { echo "the packet's PDF is not in the folder"; exit 1; }
[ "$listing" = "$(printf '01 ethics-certificate.txt\n%s\nSHA256SUMS.txt' "${pdfs[0]}")" ] || { echo "unexpected files"; exit 1; }
sha256sum --check --strict SHA256SUMS.txt
[ "$(sha256sum '01 ethics-certificate.txt' | cut -d' ' -f1)" = "$certificate_sha256" ] || { echo "the certificate's bytes changed"; exit 1; }
text=$(pdftotext -layout "${pdfs[0]}" - | tr -s '[:space:]' ' ')
for wanted in "10 · Attached evidence" "ethics-certificate.txt" "SHA256SUMS.txt lists" 3c4f2747 350075bd 5408239d 9a7620b2 7b456ffa 220a32a5 e35f307a 09145228; do
  grep -qF -- "$wanted" <<<"$text" || { echo "the packet's PDF lacks \"$wanted\": $text"; exit 1; }
done
for unwanted in "Export packet with attachments" "Finishing the folder"; do
  if grep -qF -- "$unwanted" <<<"$text"; then echo "the packet's PDF holds \"$unwanted\""; exit 1; fi
done
