// The wizard in the page: its texts exactly, its buttons and keys, the counts' clamps,
// the Information box and its type-ahead rule, and the wizard's close.
'use strict';

const assert = require('node:assert/strict');
const { after, before, test } = require('node:test');
const { launch, open } = require('./browser.js');
const face = require('./face.js');

const CRLF = '\r\n';
let browser;
before(async () => {
    browser = await launch();
});
after(async () => {
    await browser?.close();
});

// The page shows CR LF as a line break: a text area's value has LF alone.
const shown = (text) => text.replaceAll(CRLF, '\n');

test('the wizard opens centred on the viewport with the welcome, from disk with no network', async () => {
    const page = await open(browser);
    const w = await face.wizard(page);
    assert.equal(w.title, 'Morvaline');
    assert.equal(w.message, shown('Bienvenu dans "Morvaline" le nouveau logiciel Vastrel Software, nous vous '
        + 'remercions d\'avoir choisi ce programme qui, nous l\'espérons, vous satisfera grandement.' + CRLF + CRLF
        + 'Pour commencer l\'installation, cliquez sur suivant.'));
    assert.equal(w.input, null);
    assert.deepEqual(w.buttons.map((b) => b.caption), ['Annuler', 'Suivant >>']);
    const [dialog] = (await face.windows(page)).filter((x) => x.kind === 'dialog');
    // 4680 x 3195 twips of client area and the frame, centred on 1280 x 800.
    assert.deepEqual([dialog.width, dialog.height], [312 + 6, 213 + 25]);
    assert.deepEqual([dialog.x, dialog.y], [Math.trunc((1280 - 318) / 2), Math.trunc((800 - 238) / 2)]);
    assert.deepEqual(page.outsideRequests, []);
    assert.deepEqual(page.scriptErrors, []);
    await page.close();
});

test('each step shows its text, label and input; Suiv needs a non-empty input; Non goes back with the answers', async () => {
    const page = await open(browser);
    await page.keyboard.press('Enter');
    let w = await face.wizard(page);
    assert.deepEqual([w.message, w.label, w.input, w.inputFocused], ['Tout d\'abord, entrez votre nom.', 'Nom :', '', true]);
    assert.equal(w.buttons[1].enabled, false);
    await page.keyboard.press('Enter'); // goes nowhere while the input is empty
    assert.equal((await face.wizard(page)).label, 'Nom :');
    await page.keyboard.type('  ');
    assert.equal((await face.wizard(page)).buttons[1].enabled, true, 'blanks count as a name');
    await face.retype(page, '');
    assert.equal((await face.wizard(page)).buttons[1].enabled, false);
    await page.keyboard.type('Zoé <b>&amp;</b>');
    await page.keyboard.press('Enter');
    w = await face.wizard(page);
    assert.equal(w.message, shown('Le pingouin est un oiseau palmipède à ailes très courtes des régions arctiques.'
        + CRLF + CRLF + ' Combien en voulez-vous ?'));
    assert.deepEqual([w.label, w.input], ['Quantité :', '10']);
    await page.keyboard.press('Enter');
    w = await face.wizard(page);
    assert.equal(w.message, shown('Le loukoum est une confiserie orientale faite de pâte sucrée parfumée aux amandes, '
        + 'à la pistache etc.' + CRLF + CRLF + ' Combien en voulez-vous ?'));
    assert.deepEqual([w.label, w.input], ['Quantité :', '5']);
    await page.keyboard.press('Enter');
    w = await face.wizard(page);
    assert.equal(w.message, shown('Vérification des informations :' + CRLF + '   Nom : Zoé <b>&amp;</b>' + CRLF
        + '   Nombre de pingouins : 10' + CRLF + '   Nombre de loukoums : 5' + CRLF + CRLF
        + 'Ces informations sont-elles correctes ?'));
    assert.deepEqual([w.label, w.input], ['', null]);
    assert.deepEqual(w.buttons.map((b) => b.caption), ['Non', 'Oui']);
    assert.equal(w.buttons[1].focused, true);
    await page.keyboard.press('Escape');
    w = await face.wizard(page);
    assert.deepEqual([w.message, w.input], ['Tout d\'abord, entrez votre nom.', 'Zoé <b>&amp;</b>']);
    assert.deepEqual(w.buttons.map((b) => b.caption), ['Annuler', 'Suivant >>']);
    await page.close();
});

test('the counts are clamped at the summary', async () => {
    const cases = [
        { penguins: 'abc', loukoums: '2.5', shown: ['0', '2'] },
        { penguins: '-3', loukoums: '3.5', shown: ['0', '4'] },
        { penguins: '1000', loukoums: '99', shown: ['50', '50'] },
        { penguins: '2.5', loukoums: '-7', shown: ['2.5', '0'] },
        { penguins: '50', loukoums: '1e9', shown: ['50', '50'] },
        { penguins: '0.5', loukoums: '-1e9', shown: ['0.5', '0'] },
    ];
    for (const c of cases) {
        const page = await open(browser);
        const w = await face.walkToSummary(page, c);
        const lines = w.message.split('\n');
        assert.deepEqual([lines[2], lines[3]], [`   Nombre de pingouins : ${c.shown[0]}`,
            `   Nombre de loukoums : ${c.shown[1]}`], JSON.stringify(c));
        await page.close();
    }
});

test('Annuler and Escape show the Information box over the wizard; Enter closes it; a bounce goes nowhere', async () => {
    const page = await open(browser);
    await page.keyboard.press('Enter');
    await page.keyboard.type('Al');
    // A smaller viewport leaves the wizard where it was, off the page's centre, so a box
    // centred on the page would show it.
    await page.setViewport({ width: 900, height: 640 });
    const [owner] = (await face.windows(page)).filter((x) => x.kind === 'dialog');
    assert.ok(Math.abs(owner.x + owner.width / 2 - 450) > 100 && Math.abs(owner.y + owner.height / 2 - 320) > 50,
        `the wizard is still centred on the page: ${JSON.stringify(owner)}`);
    for (const how of ['click', 'Escape']) {
        if (how === 'click')
            await face.click(page, 'Annuler');
        else
            await page.keyboard.press('Escape');
        const b = await face.box(page);
        assert.deepEqual([b.title, b.text, b.warning, b.focused],
            ['Information', 'Desole, l\'annulation n\'a pas encore été implémenté.', true, true]);
        const [dialog] = (await face.windows(page)).filter((x) => x.kind === 'dialog');
        assert.ok(Math.abs(b.x + b.width / 2 - (dialog.x + dialog.width / 2)) <= 1, 'centred on the wizard');
        assert.ok(Math.abs(b.y + b.height / 2 - (dialog.y + dialog.height / 2)) <= 1, 'centred on the wizard');
        // Modal: what is typed goes to the box, not to the wizard beneath.
        await page.keyboard.type('xy');
        await page.keyboard.press('Enter');
        await face.until(() => face.box(page), (b) => b === null);
        const w = await face.wizard(page);
        assert.deepEqual([w.label, w.input], ['Nom :', 'Al']);
    }
    // Enter twice at once at the box, and a key right behind: the box's, all of them.
    // (The click on Annuler left the focus on it, and Enter would click it: back to the input.)
    await page.click('.mv-dialog input');
    await page.keyboard.press('Escape');
    await face.until(() => face.box(page), (b) => b !== null);
    await Promise.all([page.keyboard.press('Enter'), page.keyboard.press('Enter'), page.keyboard.press('KeyZ')]);
    await face.until(() => face.box(page), (b) => b === null);
    await face.sleep(100);
    let w = await face.wizard(page);
    assert.deepEqual([w.label, w.input], ['Nom :', 'Al'], 'what was typed behind the box reached the wizard');
    // The same key again once the box has gone, as a key that chatters: within 60 ms of the
    // press that closed the box, it is the box's too.
    await face.watch(page);
    await page.keyboard.press('Escape');
    await face.until(() => face.box(page), (b) => b !== null);
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => !document.querySelector('.mv-box'), { polling: 'mutation' });
    await page.keyboard.press('Enter');
    const [closing, bounce] = (await page.evaluate(() => window.mvKeys)).filter((k) => k.key === 'Enter');
    w = await face.wizard(page);
    if (bounce.time - closing.time < 60)
        assert.deepEqual([w.label, w.input], ['Nom :', 'Al'], `the bounce ${bounce.time - closing.time} ms after reached the wizard`);
    else
        test.diagnostic?.(`the second Enter came ${bounce.time - closing.time} ms after the first: not a bounce`);
    // Later, Enter goes on as usual.
    await face.sleep(100);
    await page.keyboard.press('Enter');
    w = await face.wizard(page);
    assert.equal(w.label, 'Quantité :');
    await page.close();
});

test('the wizard\'s close box and its task-bar Fermer end the program before the launch', async () => {
    for (const how of ['close box', 'task bar']) {
        const page = await open(browser);
        await page.keyboard.press('Enter');
        if (how === 'close box') {
            await page.click('.mv-dialog .mv-close');
        } else {
            await page.click('#mv-taskbar .mv-task', { button: 'right' });
            const items = await page.$$eval('#mv-menu .mv-menu-item', (nodes) => nodes.map((n) => n.textContent));
            assert.deepEqual(items, ['Fermer']);
            await page.click('#mv-menu .mv-menu-item');
        }
        assert.equal(await face.ended(page), true, how);
        assert.deepEqual(await face.windows(page), []);
        assert.equal(await page.$eval('#mv-again', (e) => e.textContent), 'Recommencer');
        await page.click('#mv-again');
        await page.waitForSelector('#mv-screen > .mv-dialog:not([hidden])');
        assert.equal((await face.wizard(page)).title, 'Morvaline');
        await page.close();
    }
});
