// The node `ws` side of the WebSocket benchmark (benches/net/websocket_compare.sh).
//   node ws-client-bench.js recv URL COUNT        -> "elapsed_ms N"
//   node ws-client-bench.js echo URL COUNT SIZE   -> "median_us N p99_us N"
'use strict';
const WebSocket = require('ws');

const [mode, url, countText, sizeText] = process.argv.slice(2);
const count = Number(countText);
const start = process.hrtime.bigint();
const ws = new WebSocket(url, { perMessageDeflate: false, maxPayload: 64 * 1024 * 1024 });

if (mode === 'recv') {
  let received = 0;
  ws.on('message', () => {
    if (++received === count) {
      const ms = Number(process.hrtime.bigint() - start) / 1e6;
      console.log(`elapsed_ms ${ms.toFixed(3)}`);
      ws.terminate();
    }
  });
} else if (mode === 'echo') {
  const payload = Buffer.alloc(Number(sizeText), 7);
  const samples = [];
  let sentAt = 0n;
  const sendOne = () => {
    sentAt = process.hrtime.bigint();
    ws.send(payload, { binary: true });
  };
  ws.on('open', sendOne);
  ws.on('message', () => {
    samples.push(Number(process.hrtime.bigint() - sentAt) / 1e3);
    if (samples.length < count) return sendOne();
    samples.sort((a, b) => a - b);
    const at = (q) => samples[Math.min(samples.length - 1, Math.floor(q * samples.length))];
    console.log(`median_us ${at(0.5).toFixed(1)} p99_us ${at(0.99).toFixed(1)}`);
    ws.terminate();
  });
} else {
  console.error('usage: ws-client-bench.js recv|echo URL COUNT [SIZE]');
  process.exit(2);
}
ws.on('error', (err) => {
  console.error(String(err));
  process.exit(1);
});
