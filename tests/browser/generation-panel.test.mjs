// The progress card over the library page's own markup for it, in Chromium: what each stage
// shows, and which of its three callbacks each button calls.
import assert from 'node:assert/strict';
import { after, before, beforeEach, describe, it } from 'node:test';
import { startPipelineBrowser } from '../support/pipeline-page.mjs';

let browser;
let page;
before(async () => {
  browser = await startPipelineBrowser();
});
after(() => browser.close());

beforeEach(async () => {
  page = await browser.openPage();
  await page.evaluate(async () => {
    // The card's markup as the library page has it.
    const markup = await (await fetch('/web/library/index.html')).text();
    const source = new DOMParser().parseFromString(markup, 'text/html');
    document.body.append(document.importNode(source.getElementById('generation-panel'), true));
    const { GenerationPanel } = await import('/web/library/making/generation-panel.js');
    window.calls = [];
    window.panel = new GenerationPanel({
      document,
      onStop: (...args) => window.calls.push(['stop', ...args.map((r) => r.id)]),
      onResume: (record) => window.calls.push(['resume', record.id]),
      onPlay: (record) => window.calls.push(['play', record.id]),
    });
    window.panel.setVisible(true);
  });
});

/** What the card shows now. */
const shown = () =>
  page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    return {
      stage: document.getElementById('generation-panel').dataset.stage,
      heading: text('generation-heading'),
      title: text('generation-title'),
      detail: text('generation-stage'),
      percent: text('generation-percent'),
      bar: document.getElementById('generation-progress').value,
      action: text('generation-action'),
      listenHidden: document.getElementById('generation-listen').hidden,
    };
  });

const parts = ['One.', 'Two.', 'Three.'];
const record = { id: 's1', title: 'A title', parts, completed: 0, status: 'generating' };
const call = (expression, ...args) => page.evaluate(([expression, args]) => window.panel[expression](...args), [expression, args]);

describe('GenerationPanel', () => {
  it('starts in "preparing" and shows each later stage with its texts', async () => {
    assert.deepEqual(await shown(), {
      stage: 'preparing',
      heading: 'Making your sarv…',
      title: '',
      detail: '',
      percent: '0%',
      bar: 0,
      action: 'Stop & save progress',
      listenHidden: true,
    });

    await call('start', record);
    assert.equal(await page.evaluate(() => window.panel.hasSarv), true);
    assert.deepEqual(await shown(), {
      stage: 'preparing',
      heading: 'Making your sarv…',
      title: 'A title',
      detail: 'Preparing voice. The first sarv downloads it.',
      percent: '0%',
      bar: 0,
      action: 'Stop & save progress',
      listenHidden: true,
    });

    await call('update', record, 'preparing', 'Downloading voice · 40%');
    assert.equal((await shown()).detail, 'Downloading voice · 40%');

    await call('update', { ...record, completed: 1, savedCount: 1 }, 'recording');
    assert.deepEqual(await shown(), {
      stage: 'recording',
      heading: 'Making your sarv…',
      title: 'A title',
      detail: 'Keep this tab open.',
      percent: '33%',
      bar: 33,
      action: 'Stop & save progress',
      listenHidden: false,
    });

    await call('finish', { ...record, completed: 1, savedCount: 2, status: 'paused', error: 'Stopped. Completed sections are saved.' });
    assert.deepEqual(await shown(), {
      stage: 'paused',
      heading: 'Sarv paused.',
      title: 'A title',
      detail: 'Stopped. Completed sections are saved.',
      percent: '66%',
      bar: 66,
      action: 'Continue making sarv',
      listenHidden: false,
    });

    await call('finish', { ...record, completed: 3, savedCount: 3, status: 'ready' });
    assert.deepEqual(await shown(), {
      stage: 'ready',
      heading: 'Your sarv is ready.',
      title: 'A title',
      detail: '',
      percent: '100%',
      bar: 100,
      action: 'Play sarv',
      listenHidden: true,
    });
  });

  it('calls stop, resume or play by stage, and "Listen now" plays', async () => {
    const click = (id) => page.click(`#${id}`);
    await click('generation-action'); // nothing shown yet: no call
    await call('start', record);
    await click('generation-action');
    await call('finish', { ...record, completed: 1, status: 'paused' });
    await click('generation-action');
    await click('generation-listen');
    await call('finish', { ...record, completed: 3, status: 'ready' });
    await click('generation-action');
    assert.deepEqual(await page.evaluate(() => window.calls), [['stop'], ['resume', 's1'], ['play', 's1'], ['play', 's1']]);
  });

  it('forgets and hides only the sarv it shows', async () => {
    await call('start', record);
    await call('remove', 'another');
    assert.equal(await page.evaluate(() => window.panel.hasSarv), true);
    assert.equal(await page.isVisible('#generation-panel'), true);
    await call('remove', 's1');
    assert.equal(await page.evaluate(() => window.panel.hasSarv), false);
    assert.equal(await page.isVisible('#generation-panel'), false);
  });
});
