"""asyncio in a window: a line server and its client in one program. What the window sends goes to
the server over TCP, which answers it in capitals; both show in the window's list."""
import asyncio
import os
import sys

import vela
from _run import qml_file


async def shout(reader: asyncio.StreamReader, writer: asyncio.StreamWriter) -> None:
    """The server: answers every line in capitals."""
    while line := await reader.readline():
        writer.write(line.upper())
        await writer.drain()
    writer.close()


class Client(vela.Object):
    status = vela.Property(str, "offline")

    def __init__(self, messages: vela.ListModel) -> None:
        super().__init__()
        self.messages = messages
        self.writer: asyncio.StreamWriter | None = None

    async def talk(self, host: str, port: int) -> None:
        reader, self.writer = await asyncio.open_connection(host, port)
        self.status = "online"
        while line := await reader.readline():
            self.messages.append({"line": line.decode().rstrip(), "mine": False})
        self.status = "offline"

    @vela.Slot(str)
    async def send(self, text: str) -> None:
        assert self.writer is not None
        self.messages.append({"line": text, "mine": True})
        self.writer.write(text.encode() + b"\n")
        await self.writer.drain()


async def main() -> int:
    server = await asyncio.start_server(shout, "127.0.0.1", 0)
    host, port = server.sockets[0].getsockname()[:2]
    messages = vela.ListModel(roles=["line", "mine"])
    client = Client(messages)
    engine = vela.Engine()
    engine.context.update(client=client, messages=messages)
    engine.load(qml_file("chat.qml"))
    talking = asyncio.create_task(client.talk(host, port))

    ms = os.environ.get("VELA_EXAMPLE_MS")  # the tests: send a few lines, then end
    if ms:
        while client.status != "online":
            await asyncio.sleep(0.01)
        for text in ("hello", "over tcp", "from asyncio"):
            await client.send(text)
        await asyncio.sleep(int(ms) / 1000)
        print("\n".join(messages[row]["line"] for row in range(len(messages))))
        engine.grab_window()  # the window has been drawn
        talking.cancel()
        return 0
    await talking
    return 0


if __name__ == "__main__":
    sys.exit(vela.run(main()))
