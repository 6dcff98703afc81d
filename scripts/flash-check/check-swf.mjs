// Independent check of written movies with swf-parser (npm): the whole
// movie parses, and every tag's body is consumed exactly by its parser.
import fs from "node:fs";
import pako from "pako";
import { ReadableStream } from "@open-flash/stream";
import { parseSwf } from "swf-parser";
import { parseHeader } from "swf-parser/parsers/header";
import { parseDefineBitsLossless, parseDefineShape2, parsePlaceObject2, parseRemoveObject2 } from "swf-parser/parsers/tags";

const names = { 0: "End", 1: "ShowFrame", 20: "DefineBitsLossless", 22: "DefineShape2", 26: "PlaceObject2", 28: "RemoveObject2" };
let failures = 0;
const fail = (file, text) => { failures++; console.log(`FAIL ${file}: ${text}`); };

for (const file of process.argv.slice(2)) {
  const bytes = new Uint8Array(fs.readFileSync(file));
  const movie = parseSwf(bytes);
  const raw = movie.tags.filter((t) => t.type === undefined || String(t.type).toLowerCase().includes("raw"));
  if (raw.length) fail(file, `${raw.length} tags not understood`);
  // Byte-level walk.
  const signature = String.fromCharCode(...bytes.slice(0, 3));
  const version = bytes[3];
  const fileLength = new DataView(bytes.buffer).getUint32(4, true);
  const payload = signature === "CWS" ? pako.inflate(bytes.slice(8)) : bytes.slice(8);
  if (8 + payload.length !== fileLength) fail(file, `file length ${fileLength} but ${8 + payload.length} bytes`);
  const stream = new ReadableStream(payload);
  const header = parseHeader(stream, version);
  const counts = {};
  let frames = 0, alphas = [], formats = new Set(), ended = false;
  while (stream.available() > 0) {
    const codeAndLength = stream.readUint16LE();
    const code = codeAndLength >>> 6;
    let length = codeAndLength & 63;
    if (length === 63) length = stream.readUint32LE();
    const body = stream.take(length);
    counts[names[code] ?? code] = (counts[names[code] ?? code] ?? 0) + 1;
    if (code === 0) { ended = true; if (length) fail(file, "End tag with a body"); break; }
    else if (code === 1) { frames++; if (length) fail(file, "ShowFrame with a body"); }
    else if (code === 20) {
      const tag = parseDefineBitsLossless(body);
      formats.add(tag.mediaType);
      const d = tag.data, format = d[0], w = d[1] | d[2] << 8, h = d[3] | d[4] << 8;
      formats.add(format);
      const table = format === 3 ? d[5] + 1 : 0;
      const pixels = pako.inflate(d.slice(format === 3 ? 6 : 5));
      const expected = format === 3 ? table * 3 + Math.ceil(w / 4) * 4 * h : w * h * 4;
      if (pixels.length !== expected) fail(file, `bitmap ${tag.id}: ${pixels.length} bytes of pixels, expected ${expected}`);
      if (w !== tag.width || h !== tag.height) fail(file, "bitmap size differs");
    } else if (code === 22) parseDefineShape2(body);
    else if (code === 26) {
      const tag = parsePlaceObject2(body, version);
      alphas.push(`${tag.isUpdate ? "m" : "p"}${tag.colorTransform ? tag.colorTransform.alphaAdd : "-"}`);
    } else if (code === 28) {
      const tag = parseRemoveObject2(body);
      alphas.push(`r${tag.depth}`);
    } else fail(file, `unexpected tag ${code}`);
    if (body.available() !== 0) fail(file, `tag ${names[code] ?? code} leaves ${body.available()} of ${length} bytes`);
  }
  if (!ended) fail(file, "no End tag");
  if (stream.available() !== 0) fail(file, `${stream.available()} bytes after the End tag`);
  if (frames !== header.frameCount) fail(file, `header says ${header.frameCount} frames, ${frames} ShowFrame tags`);
  if (movie.header.frameCount !== frames) fail(file, "swf-parser's frame count differs");
  const rate = header.frameRate;
  const size = movie.header.frameSize;
  console.log(`${file}: ${signature} v${version}, ${(size.xMax - size.xMin) / 20} x ${(size.yMax - size.yMin) / 20} px, ` +
    `${typeof rate === "object" ? rate.epsilons / 256 : rate} fps, ${frames} frames, tags ${JSON.stringify(counts)}, ` +
    `bitmaps ${[...formats].join(",")}`);
  console.log(`  placements (p = place, m = move; alpha add): ${alphas.slice(0, 30).join(" ")}${alphas.length > 30 ? " ..." : ""}`);
}
console.log(failures ? `${failures} failures` : "all movies parse, every tag body consumed exactly");
process.exit(failures ? 1 : 0);
