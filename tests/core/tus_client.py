#!/usr/bin/python3
"""Debian's tus client (python3-tuspy) against the server: uploads a file, or goes on with an
upload another client began, from the offset the server reports.

    tus_client.py ENDPOINT FILE NAME CHUNK [STOP_AT] [UPLOAD_URL]

Prints the upload's URL and the offset reached, one per line.
"""
import sys

from tusclient import client


def main():
    endpoint, path, name, chunk = sys.argv[1:5]
    stop_at = int(sys.argv[5]) if len(sys.argv) > 5 and sys.argv[5] != "-" else None
    url = sys.argv[6] if len(sys.argv) > 6 else None
    tus = client.TusClient(endpoint)
    uploader = tus.uploader(file_path=path, chunk_size=int(chunk), metadata={"filename": name},
                            url=url, retries=0)
    uploader.upload(stop_at=stop_at)
    print(uploader.url)
    print(uploader.offset)


if __name__ == "__main__":
    main()
