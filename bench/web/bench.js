// The page's benchmark: 50 penguins and 50 loukoums for 20 s in headless Chromium, beside
// a floor page that moves the same elements on the same timers in plain JavaScript.
// Prints the moves per second, the main thread's busy time per second (the browser's
// performance metrics), the frames dropped and the memory, and how soon the wizard is
// painted. Nothing is asserted.
// node bench/web/bench.js [SECONDS]
'use strict';

const path = require('node:path');
const { launch, open, kRoot } = require(path.join(__dirname, '..', '..', 'tests', 'web', 'browser.js'));
const face = require(path.join(__dirname, '..', '..', 'tests', 'web', 'face.js'));

const seconds = Number(process.argv[2] || 20);

async function measure(page)
{
    const cdp = await page.target().createCDPSession();
    await cdp.send('Performance.enable');
    await page.evaluate(() => {
        window.mvMoves = 0;
        window.mvFrames = [];
        new MutationObserver((records) => {
            window.mvMoves += records.length;
        }).observe(document.body, { attributes: true, attributeFilter: ['style'], subtree: true });
        const frame = (t) => {
            window.mvFrames.push(t);
            requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
    });
    const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    const before = await metrics();
    await face.sleep(seconds * 1000);
    const after = await metrics();
    const seen = await page.evaluate(() => {
        const f = window.mvFrames;
        let dropped = 0;
        for (let i = 1; i < f.length; ++i)
            dropped += Math.max(0, Math.round((f[i] - f[i - 1]) / (1000 / 60)) - 1);
        return { moves: window.mvMoves, frames: f.length, dropped };
    });
    const span = after.Timestamp - before.Timestamp;
    return {
        'moves/s': (seen.moves / span).toFixed(0),
        'main thread busy, ms/s': ((after.TaskDuration - before.TaskDuration) / span * 1000).toFixed(1),
        'script, ms/s': ((after.ScriptDuration - before.ScriptDuration) / span * 1000).toFixed(1),
        'frames/s': (seen.frames / span).toFixed(1),
        'frames dropped': seen.dropped,
        'JS heap, MB': (after.JSHeapUsedSize / 1048576).toFixed(1),
        'DOM nodes': after.Nodes,
    };
}

(async () => {
    const results = {};
    for (const which of ['morvaline', 'floor']) {
        const browser = await launch();
        let page;
        if (which === 'morvaline') {
            page = await open(browser);
            const painted = await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() =>
                resolve(performance.getEntriesByName('first-contentful-paint')[0]?.startTime))));
            console.log(`The wizard painted ${painted?.toFixed(0)} ms after the file began to load`);
            await face.walkToSummary(page, { penguins: '50', loukoums: '50' });
            await page.keyboard.press('Enter');
            await face.sleep(6500); // every penguin has shown
        } else {
            page = await open(browser, { file: path.join(__dirname, 'floor.html'), wait: null });
            await face.sleep(6500);
        }
        results[which] = await measure(page);
        await browser.close();
    }
    console.log(`50 + 50 sprites for ${seconds} s, headless Chromium, 1280 x 800 (${path.relative(kRoot, __dirname)})`);
    console.table(results);
})().catch((error) => {
    console.error(error);
    process.exit(1);
});
