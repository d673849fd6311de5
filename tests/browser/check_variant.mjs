// A written variant opened in Debian's chromium: the windows-1251 text decodes, every formula
// picture loads, and the answer sheet holds one column per task.
// Usage: node check_variant.mjs VARITASK BLOCK WORKDIR SCREENSHOT
// Exit 77 when there is no browser or no playwright-core to drive it.
import { execFileSync } from 'node:child_process';
import { existsSync, rmSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const [varitask, block, workdir, screenshot] = process.argv.slice(2);
const browserPath = '/usr/bin/chromium';
let chromium;
try {
    ({ chromium } = await import('playwright-core'));
} catch {
    console.log('playwright-core is not installed (npm ci in tests/browser): skipped');
    process.exit(77);
}
if (!existsSync(browserPath)) {
    console.log(`no browser at ${browserPath} (Debian package chromium): skipped`);
    process.exit(77);
}

const tasks = 11;
rmSync(workdir, { recursive: true, force: true });
execFileSync(varitask, ['build', '--block', block, '--tasks', Array.from({ length: tasks }, (_, i) => i + 1).join(','),
    '--seed', '5', '--date', '22.12.2026', '--workdir', workdir], { env: { ...process.env, QT_QPA_PLATFORM: 'offscreen' } });

const faults = [];
const browser = await chromium.launch({ executablePath: browserPath, args: ['--no-sandbox'] });
try {
    const page = await browser.newPage({ viewport: { width: 900, height: 1200 } });
    await page.goto(pathToFileURL(`${workdir}/kro1.html`).href);
    const seen = await page.evaluate(() => {
        const images = [...document.images].map((img) => ({ src: img.getAttribute('src'), loaded: img.complete && img.naturalWidth > 0 }));
        const sheet = [...document.querySelectorAll('table')].find((t) => t.innerText.includes('Номера заданий'));
        const rows = sheet ? [...sheet.rows].map((r) => r.querySelectorAll('td').length) : [];
        return { title: document.title, heading: document.querySelector('h4')?.innerText ?? '', images, rows, text: document.body.innerText };
    });
    if (seen.title !== 'Проект по генерации уравнений') faults.push(`the title reads "${seen.title}"`);
    if (!seen.heading.startsWith('Вариант теста1 * * * 22.12.2026')) faults.push(`the first heading reads "${seen.heading}"`);
    if (seen.images.length === 0) faults.push('the variant shows no formula picture');
    for (const img of seen.images) if (!img.loaded) faults.push(`the picture ${img.src} does not load`);
    if (seen.rows.length !== 2 || seen.rows.some((n) => n !== tasks)) faults.push(`the answer sheet has rows of ${seen.rows.join(', ')} cells, not 2 of ${tasks}`);
    if (/\uFFFD|Ð|Р[°µ·ѓ‚]/.test(seen.text)) faults.push('the text shows undecoded characters');
    await page.screenshot({ path: screenshot, fullPage: true });
} finally {
    await browser.close();
}
for (const fault of faults) console.log(`FAULT: ${fault}`);
console.log(faults.length === 0 ? `kro1.html: text, ${tasks} tasks and every picture as a browser shows them` : '');
process.exit(faults.length === 0 ? 0 : 1);
