#!/usr/bin/env python3
"""Independent check of a signed flat package, with python3 and the openssl command line.

Reads the header and the table of contents, checks the SHA-1 checksum of the compressed
table at the start of the heap, and cuts out the RSA signature and the CMS signature the
table places right after it. The RSA one must verify with
`openssl pkeyutl -verify -pkeyopt digest:sha1` against the public key of the first
certificate of its KeyInfo, the CMS one with `openssl cms -verify -binary -content`
against the anchor given; the CMS must be detached SignedData with a SHA-1 digest and the
signed attributes contentType, signingTime and messageDigest, zero-padded to its room.
Both KeyInfo elements must name the same certificates. Prints one line
"certificate <SHA-256 of the DER>" per certificate, then "OK"; on a fault prints it and
exits with status 1.

With a third argument, the anchor of a time-stamp authority, the CMS signer must carry a
time-stamp token (its unsigned attribute id-aa-timeStampToken) that
`openssl ts -verify` accepts over the signer's signature value against that anchor; the
script then prints "timestamp <time, as pkgutil prints it>" and "imprint <SHA-256 of the
signature value>" before "OK". Without it, the signer must carry no unsigned attribute.
"""
import base64
import datetime
import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zlib

KEYINFO = "{http://www.w3.org/2000/09/xmldsig#}"
# id-aa-timeStampToken, 1.2.840.113549.1.9.16.2.14
TIMESTAMP_TOKEN_OID = bytes.fromhex("2a864886f70d010910020e")


def fail(message):
    print("FAULT: " + message)
    sys.exit(1)


def openssl(*arguments):
    result = subprocess.run(["openssl"] + list(arguments), capture_output=True)
    if result.returncode != 0:
        fail("openssl %s: %s" % (" ".join(arguments), result.stderr.decode(errors="replace").strip()))
    return result.stdout


def certificates(element):
    found = element.findall("%sKeyInfo/%sX509Data/%sX509Certificate" % (KEYINFO, KEYINFO, KEYINFO))
    return [base64.b64decode("".join(item.text.split())) for item in found]


def ber_end(blob, position):
    """The end of the BER element at position, definite or indefinite length."""
    position += 1
    if blob[position - 1] & 0x1f == 0x1f:
        while blob[position] & 0x80:
            position += 1
        position += 1
    first = blob[position]
    position += 1
    if first == 0x80:
        while blob[position:position + 2] != b"\0\0":
            position = ber_end(blob, position)
        return position + 2
    if first & 0x80:
        count = first & 0x7f
        length = int.from_bytes(blob[position:position + count], "big")
        position += count
    else:
        length = first
    return position + length


def children(blob, start, end):
    """The (tag, content start, end) of the DER elements from start to end."""
    while start < end:
        tag = blob[start]
        first = blob[start + 1]
        content = start + 2 + (first & 0x7f if first & 0x80 else 0)
        stop = ber_end(blob, start)
        yield tag, content, stop
        start = stop


def signer_parts(blob):
    """The signature value of the first CMS signer and the token of its unsigned attributes."""
    _, content, end = next(children(blob, 0, len(blob)))
    signed_data = [item for item in children(blob, content, end) if item[0] == 0xa0][0]
    _, content, end = next(children(blob, signed_data[1], signed_data[2]))
    signer_infos = [item for item in children(blob, content, end) if item[0] == 0x31][-1]
    _, content, end = next(children(blob, signer_infos[1], signer_infos[2]))
    signature, token = None, None
    for tag, start, stop in children(blob, content, end):
        if tag == 0x04:
            signature = blob[start:stop]
        elif tag == 0xa1:
            for _, attribute_start, attribute_stop in children(blob, start, stop):
                parts = list(children(blob, attribute_start, attribute_stop))
                if blob[parts[0][1]:parts[0][2]] == TIMESTAMP_TOKEN_OID:
                    token_start = parts[1][1]
                    token = blob[token_start:ber_end(blob, token_start)]
            if token is None:
                fail("the signer carries unsigned attributes but no time-stamp token")
    return signature, token


def place(element):
    return int(element.findtext("offset")), int(element.findtext("size"))


def main(path, anchor, timestamp_anchor=None):
    with open(path, "rb") as handle:
        data = handle.read()
    magic, header_size, version, toc_compressed, toc_inflated, algorithm = struct.unpack(">4sHHQQI", data[:28])
    if magic != b"xar!" or header_size != 28 or version != 1 or algorithm != 1:
        fail("unexpected header")
    compressed = data[header_size:header_size + toc_compressed]
    toc = zlib.decompress(compressed)
    if len(toc) != toc_inflated:
        fail("the table of contents inflates to %d bytes, the header says %d" % (len(toc), toc_inflated))
    heap = header_size + toc_compressed
    root = ET.fromstring(toc).find("toc")

    checksum_offset, checksum_size = place(root.find("checksum"))
    checksum = data[heap + checksum_offset:heap + checksum_offset + checksum_size]
    if (checksum_offset, checksum_size) != (0, 20) or hashlib.sha1(compressed).digest() != checksum:
        fail("the checksum of the table of contents does not match")

    signatures = root.findall("signature")
    extra = root.findall("x-signature")
    if len(signatures) != 1 or len(extra) != 1:
        fail("%d RSA and %d CMS signatures" % (len(signatures), len(extra)))
    rsa, cms = signatures[0], extra[0]
    if rsa.get("style") != "RSA" or cms.get("style") != "CMS":
        fail("signature styles %s and %s" % (rsa.get("style"), cms.get("style")))
    rsa_offset, rsa_size = place(rsa)
    cms_offset, cms_size = place(cms)
    if rsa_offset != 20 or cms_offset != 20 + rsa_size:
        fail("the signatures are not right after the checksum: %d, %d" % (rsa_offset, cms_offset))
    chain = certificates(rsa)
    if not chain or chain != certificates(cms):
        fail("the two signatures name different certificates")
    for item in root.iter("data"):
        if int(item.findtext("offset")) < cms_offset + cms_size:
            fail("file data overlaps the signatures")

    with tempfile.TemporaryDirectory() as work:
        def write(name, content):
            target = os.path.join(work, name)
            with open(target, "wb") as out:
                out.write(content)
            return target

        checksum_file = write("checksum", checksum)
        signer = write("signer.der", chain[0])
        key = os.path.join(work, "signer.pub")
        openssl("x509", "-inform", "DER", "-in", signer, "-pubkey", "-noout", "-out", key)
        openssl("pkeyutl", "-verify", "-pubin", "-inkey", key, "-pkeyopt", "digest:sha1", "-in", checksum_file,
                "-sigfile", write("rsa", data[heap + rsa_offset:heap + rsa_offset + rsa_size]))

        blob = data[heap + cms_offset:heap + cms_offset + cms_size]
        cms_file = write("cms", blob)
        if blob[ber_end(blob, 0):].strip(b"\0"):
            fail("the CMS signature is not zero-padded to its room")
        openssl("cms", "-verify", "-binary", "-inform", "DER", "-in", cms_file, "-content", checksum_file,
                "-CAfile", anchor, "-purpose", "any", "-ignore_critical", "-out", os.path.join(work, "content"))
        printed = openssl("cms", "-cmsout", "-print", "-inform", "DER", "-in", cms_file).decode()
        signed = printed[printed.index("signedAttrs:"):printed.index("signatureAlgorithm:")]
        attributes = [line.split("object: ")[1].split(" (")[0] for line in signed.splitlines()
                      if line.strip().startswith("object: ")]
        if attributes != ["contentType", "signingTime", "messageDigest"]:
            fail("signed attributes %s" % attributes)
        if "eContent: <ABSENT>" not in printed or "algorithm: sha1 (1.3.14.3.2.26)" not in printed:
            fail("the CMS signature is not detached SignedData with a SHA-1 digest")

        signature, token = signer_parts(blob[:ber_end(blob, 0)])
        stamped = []
        if timestamp_anchor is None and token is not None:
            fail("the signer carries a time stamp")
        if timestamp_anchor is not None:
            if token is None:
                fail("the signer carries no time stamp")
            token_file = write("token.der", token)
            openssl("ts", "-verify", "-token_in", "-in", token_file, "-data", write("signature", signature),
                    "-CAfile", timestamp_anchor)
            text = openssl("ts", "-reply", "-token_in", "-in", token_file, "-token_out", "-text").decode()
            when = re.search(r"^Time stamp: (\w+ +\d+ \d+:\d+:\d+)(?:\.\d+)? (\d+) GMT$", text, re.MULTILINE)
            if not when:
                fail("the time stamp names no time")
            moment = datetime.datetime.strptime(when.group(1) + " " + when.group(2), "%b %d %H:%M:%S %Y")
            stamped = ["timestamp " + moment.strftime("%Y-%m-%d %H:%M:%S +0000"),
                       "imprint " + hashlib.sha256(signature).hexdigest()]

    for certificate in chain:
        print("certificate " + hashlib.sha256(certificate).hexdigest())
    for line in stamped:
        print(line)
    print("OK")


if __name__ == "__main__":
    if len(sys.argv) not in (3, 4):
        print("usage: xar_signature_check.py PACKAGE ANCHOR.pem [TIMESTAMP-ANCHOR.pem]")
        sys.exit(2)
    main(*sys.argv[1:])
