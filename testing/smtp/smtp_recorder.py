"""A handler for the aiosmtpd test server: every message it accepts is read
back with Python's own e-mail parser and written to the folder as one JSON
file (envelope, decoded headers, body, attachments), so that the tests see
what a real receiver sees.

    python3 -m aiosmtpd -n -l 127.0.0.1:PORT -c smtp_recorder.Recorder FOLDER [accept|refuse]

"refuse" answers every message with 554 after its data. In both modes a
recipient whose name part starts with "nobody" is refused with 550.
"""
import base64
import email
import email.policy
import json
import os


class Recorder:
    def __init__(self, folder, mode="accept"):
        self.folder = folder
        self.mode = mode
        self.count = 0

    @classmethod
    def from_cli(cls, parser, *args):
        if not 1 <= len(args) <= 2:
            parser.error("Recorder takes a folder and an optional mode")
        return cls(*args)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if address.split("@")[0].startswith("nobody"):
            return "550 5.1.1 No such user here"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if self.mode == "refuse":
            return "554 5.7.1 Message refused by the test server"
        raw = envelope.original_content or envelope.content
        msg = email.message_from_bytes(raw, policy=email.policy.default)
        body = msg.get_body(preferencelist=("plain", "html"))
        attachments = []
        for part in msg.iter_attachments():
            attachments.append(
                {
                    "filename": part.get_filename(),
                    "type": part.get_content_type(),
                    "data": base64.b64encode(part.get_payload(decode=True)).decode(),
                }
            )
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "headers": {k: str(v) for k, v in msg.items()},
            "header_names": [k for k, _ in msg.items()],
            "body_type": body.get_content_type() if body is not None else "",
            "body": body.get_content().replace("\r\n", "\n") if body is not None else "",
            "attachments": attachments,
            "raw": raw.decode("latin-1"),
        }
        self.count += 1
        name = os.path.join(self.folder, "%04d.json" % self.count)
        with open(name + ".part", "w", encoding="utf-8") as f:
            json.dump(record, f)
        os.rename(name + ".part", name)
        return "250 Message accepted for delivery"
