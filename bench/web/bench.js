// The page's benchmark: 50 penguins and 50 loukoums for 20 s in headless Chromium, beside
// a floor page that moves the same elements on the same timers in plain JavaScript.
// Prints the moves per second, each element's rate against its timer's (the worst), the
// main thread's busy time per second (the browser's performance metrics), the frames
// dropped and the memory, and how soon the wizard is painted. Nothing is asserted.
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
        window.mvSprites = new Map();
        new MutationObserver((records) => {
            window.mvMoves += records.length;
            const now = performance.now();
            for (const record of records) {
                const seen = window.mvSprites.get(record.target) || { first: now, count: 0 };
                seen.last = now;
                ++seen.count;
                window.mvSprites.set(record.target, seen);
            }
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
        // Each element's mean interval against the timers' (penguin i 100 i + 1000 ms,
        // loukoum i 10 i + 10 ms), both in order: the rates are far enough apart.
        const nominal = [];
        for (let i = 1; i <= 50; ++i)
            nominal.push(100 * i + 1000, 10 * i + 10);
        nominal.sort((a, b) => a - b);
        const intervals = [...window.mvSprites.values()].filter((s) => s.count > 1)
            .map((s) => (s.last - s.first) / (s.count - 1)).sort((a, b) => a - b);
        let worst = intervals.length === nominal.length ? 0 : Infinity;
        intervals.forEach((interval, i) => {
            worst = Math.max(worst, Math.abs(interval / nominal[i] - 1));
        });
        return { moves: window.mvMoves, frames: f.length, dropped, worst };
    });
    const span = after.Timestamp - before.Timestamp;
    return {
        'moves/s': (seen.moves / span).toFixed(0),
        'main thread busy, ms/s': ((after.TaskDuration - before.TaskDuration) / span * 1000).toFixed(1),
        'script, ms/s': ((after.ScriptDuration - before.ScriptDuration) / span * 1000).toFixed(1),
        'worst rate error, %': (seen.worst * 100).toFixed(2),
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
            // The paint's entry comes once the frame is presented, which may be after the wizard shows.
            const painted = await page.evaluate(() => new Promise((resolve) => new PerformanceObserver((list) => {
                const entry = list.getEntriesByName('first-contentful-paint')[0];
                if (entry)
                    resolve(entry.startTime);
            }).observe({ type: 'paint', buffered: true })));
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
