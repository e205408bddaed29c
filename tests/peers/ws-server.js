// An independent WebSocket server for interoperability tests. Same push-script steps as
// kestrel-gamed (msg:N, frag:N:K, burst:C:N, text:T, header:NAME, delay:MS, close,
// reset), taken from the "script" query parameter; afterwards it echoes every message.
// Byte i of every pushed binary message is i % 251. Prints "listening PORT" when ready.
//
//   node ws-server.js [--port 0]
'use strict';
const { WebSocketServer } = require('ws');

const portArg = process.argv.indexOf('--port');
const port = portArg > 0 ? Number(process.argv[portArg + 1]) : 0;

function pattern(size) {
  const bytes = Buffer.allocUnsafe(size);
  for (let i = 0; i < size; ++i) bytes[i] = i % 251;
  return bytes;
}

function sendAsync(ws, data, options) {
  return new Promise((resolve, reject) => ws.send(data, options, (err) => (err ? reject(err) : resolve())));
}

async function play(ws, req, script) {
  for (const item of script.split(',').filter(Boolean)) {
    const [name, a, b] = item.split(':');
    if (name === 'msg') {
      await sendAsync(ws, pattern(Number(a)), { binary: true });
    } else if (name === 'burst') {
      const bytes = pattern(Number(b));
      for (let i = 0; i < Number(a); ++i) await sendAsync(ws, bytes, { binary: true });
    } else if (name === 'frag') {
      const size = Number(a), frames = Number(b), bytes = pattern(size);
      for (let k = 0; k < frames; ++k) {
        const from = Math.floor((size * k) / frames), to = Math.floor((size * (k + 1)) / frames);
        await sendAsync(ws, bytes.subarray(from, to), { binary: true, fin: k + 1 === frames });
      }
    } else if (name === 'text') {
      await sendAsync(ws, item.slice(5), { binary: false });
    } else if (name === 'header') {
      await sendAsync(ws, String(req.headers[a.toLowerCase()] ?? ''), { binary: false });
    } else if (name === 'delay') {
      await new Promise((resolve) => setTimeout(resolve, Number(a)));
    } else if (name === 'close') {
      ws.close(1000);
      return false;
    } else if (name === 'reset') {
      ws.terminate();
      return false;
    } else {
      throw new Error(`unknown script step '${item}'`);
    }
  }
  return true;
}

const server = new WebSocketServer({ host: '127.0.0.1', port, maxPayload: 64 * 1024 * 1024 });
server.on('connection', (ws, req) => {
  const script = new URL(req.url, 'ws://127.0.0.1').searchParams.get('script') ?? '';
  let echo = false;
  const pending = [];
  ws.on('message', (data, isBinary) => {
    if (echo) ws.send(data, { binary: isBinary });
    else pending.push([data, isBinary]);
  });
  ws.on('error', () => {});
  play(ws, req, script)
    .then((keepOpen) => {
      if (!keepOpen) return;
      echo = true;
      for (const [data, isBinary] of pending) ws.send(data, { binary: isBinary });
    })
    .catch((err) => {
      console.error(String(err));
      ws.terminate();
    });
});
server.on('listening', () => console.log(`listening ${server.address().port}`));
process.on('SIGTERM', () => process.exit(0));
