// Plays MOVIE.page.html (served from this folder's parent on 127.0.0.1:PORT)
// in headless Chromium with Ruffle and takes screenshots at the given
// milliseconds after the player is ready: node shoot.mjs PORT PAGE OUT-PREFIX MS...
import puppeteer from "puppeteer-core";
const [port, pageName, out, ...times] = process.argv.slice(2);
const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true,
  args: ["--no-sandbox", "--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--window-size=420,240"] });
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 420, height: 240 });
  await page.goto(`http://127.0.0.1:${port}/${pageName}`, { waitUntil: "load" });
  await page.waitForFunction(() => {
    const p = document.querySelector("ruffle-object, ruffle-embed, ruffle-player");
    return p && p.readyState === 2;
  }, { timeout: 30000 });
  const start = Date.now();
  for (const t of times.map(Number)) {
    const wait = start + t - Date.now();
    if (wait > 0) await new Promise((r) => setTimeout(r, wait));
    await page.screenshot({ path: `${out}-${String(t).padStart(5, "0")}.png`, clip: { x: 0, y: 0, width: 220, height: 120 } });
  }
  const info = await page.evaluate(() => document.querySelector("ruffle-object, ruffle-embed, ruffle-player").metadata);
  console.log(`${pageName}: Ruffle read ${info.numFrames} frames at ${info.frameRate} fps, ${info.width} x ${info.height}`);
} finally {
  await browser.close();
}
