// Times the sarv library database in Chromium: storing the 200th section of
// a sarv (its summary reads all 200 stored sections) and listing 1,000 sarvs.
// Run with `node bench/library.mjs`.
import { startPipelineBrowser } from '../tests/support/pipeline-page.mjs';

const sectionSeconds = 30; // a later section of 450 characters, spoken
const targets = { saveSection: 30, listSarvs: 100 };

const verdict = (median, target) => (median <= target ? 'ok' : 'OVER TARGET');
const ms = (value) => `${value.toFixed(2)} ms`;

const browser = await startPipelineBrowser();
try {
  const page = await browser.openPage();
  await page.evaluate(async () => {
    window.bench = await import('/bench/pages/library-bench.js');
  });

  const save = await page.evaluate((options) => window.bench.benchSaveSection(options), {
    count: 200,
    sectionSeconds,
    runs: 20,
  });
  console.log(
    `saveSection, 200th section of a sarv (sections of ${sectionSeconds} s, ${(save.sectionBytes / 1e6).toFixed(2)} MB; ` +
      `text of ${save.recordChars.toLocaleString('en-US')} characters)`,
  );
  console.log(`  storing sections 1 to 199 took ${(save.fillMs / 1000).toFixed(1)} s in all; completed after the 200th: ${save.completed}`);
  console.log(`  first store of section 200`.padEnd(35) + ms(save.firstMs));
  console.log(
    `  storing it again (${save.again.runs} runs)`.padEnd(35) +
      `median ${ms(save.again.median)}, slowest ${ms(save.again.slowest)}` +
      `   target median ≤ ${targets.saveSection} ms: ${verdict(save.again.median, targets.saveSection)}`,
  );

  const libraries = [
    { label: 'a mixed library: texts of 300 to 30,000 characters', shortest: 300, longest: 30000, judged: true },
    { label: 'short selections only: texts of 1,000 characters', shortest: 1000, longest: 1000, judged: false },
  ];
  for (const { label, shortest, longest, judged } of libraries) {
    const list = await page.evaluate((options) => window.bench.benchListSarvs(options), {
      count: 1000,
      shortest,
      longest,
      warmRuns: 3,
      runs: 25,
    });
    console.log(
      `listSarvs of ${list.listed.toLocaleString('en-US')} sarvs, ${label} ` +
        `(${(list.characters / 1e6).toFixed(2)} million in all; each record holds its text twice, whole and as sections)`,
    );
    const figures = `  ${list.runs} runs`.padEnd(35) + `median ${ms(list.median)}, slowest ${ms(list.slowest)}`;
    console.log(judged ? `${figures}   target median ≤ ${targets.listSarvs} ms: ${verdict(list.median, targets.listSarvs)}` : figures);
  }
} finally {
  await browser.close();
}
