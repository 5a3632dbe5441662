// Independent ADIF reader and writer for the logbook tests.
//   node peer.js parse <in.adi> <out.json>   records as {TAG: value} objects
//   node peer.js format <in.json> <out.adi>  writes {header, records} as ADIF
'use strict';
const fs = require('fs');
const path = require('path');
const moduleDir = process.env.ADIF_PEER_MODULES || path.join(__dirname, 'node_modules');
const { AdifParser, AdifFormatter } = require(path.join(moduleDir, 'adif-parser-ts'));

const [mode, input, output] = process.argv.slice(2);
if (mode === 'parse') {
  const parsed = AdifParser.parseAdi(fs.readFileSync(input, 'utf8'));
  const records = (parsed.records || []).map((r) => {
    const out = {};
    for (const [k, v] of Object.entries(r)) out[k.toUpperCase()] = v;
    return out;
  });
  fs.writeFileSync(output, JSON.stringify({ records }));
} else if (mode === 'format') {
  const obj = JSON.parse(fs.readFileSync(input, 'utf8'));
  fs.writeFileSync(output, AdifFormatter.formatAdi(obj), 'utf8');
} else {
  process.stderr.write('usage: peer.js parse|format <in> <out>\n');
  process.exit(2);
}
