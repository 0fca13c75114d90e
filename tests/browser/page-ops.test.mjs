// The library page's small shared operations, imported raw into a test page: the confirmation
// through the host or the browser, and the Make button's label.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { installFakeHost } from '../support/fake-host.mjs';
import { startPipelineBrowser } from '../support/pipeline-page.mjs';

let browser;
before(async () => {
  browser = await startPipelineBrowser();
});
after(() => browser.close());

/** A test page with the page operations loaded, inside the application (fake host) or not. */
async function opsPage({ inApp, answers }) {
  const page = await browser.openPage();
  if (inApp) {
    await installFakeHost(page, { answers });
    await page.reload();
  }
  await page.evaluate(async (inApp) => {
    window.ops = await import('/web/library/frame/page-ops.js');
    (await import('/web/library/frame/page-state.js')).page.inApp = inApp;
  }, inApp);
  return page;
}

describe('askConfirmation', () => {
  for (const [what, ask, confirmed] of [
    ['the user confirms', true, true],
    ['the user declines', false, false],
    ['the host answers null', null, false],
    ['the host answers something else', 'yes', false],
  ]) {
    it(`in the application asks the host with the message and the button: ${what}`, async () => {
      const page = await opsPage({ inApp: true, answers: { ask } });
      assert.equal(await page.evaluate(() => window.ops.askConfirmation('Replace the draft?', 'Replace')), confirmed);
      assert.equal(await page.evaluate(() => window.ops.askConfirmation('Remove?')), confirmed);
      assert.deepEqual(await page.evaluate(() => window.fakeHost.calls.filter((c) => c.name === 'ask').map((c) => c.args)), [
        { message: 'Replace the draft?', ok: 'Replace' },
        { message: 'Remove?', ok: 'OK' },
      ]);
      await page.close();
    });
  }

  it('in the application a failed command counts as Cancel', async () => {
    const page = await opsPage({ inApp: true });
    await page.evaluate(() => window.fakeHost.refuse('ask', 'no dialog'));
    assert.equal(await page.evaluate(() => window.ops.askConfirmation('Replace?', 'Replace')), false);
    assert.deepEqual(page.pageErrors, []);
    await page.close();
  });

  it("in a browser uses the browser's own confirm with the message only", async () => {
    const page = await opsPage({ inApp: false });
    const asked = [];
    page.on('dialog', (dialog) => {
      asked.push([dialog.type(), dialog.message()]);
      return asked.length === 1 ? dialog.accept() : dialog.dismiss();
    });
    assert.equal(await page.evaluate(() => window.ops.askConfirmation('Replace?', 'Replace')), true);
    assert.equal(await page.evaluate(() => window.ops.askConfirmation('Again?')), false);
    assert.deepEqual(asked, [['confirm', 'Replace?'], ['confirm', 'Again?']]);
    await page.close();
  });
});

describe('setMakeLabel', () => {
  it('puts the hidden record dot before the label, replacing what was there', async () => {
    const page = await opsPage({ inApp: false });
    const html = await page.evaluate(() => {
      const button = Object.assign(document.createElement('button'), { id: 'generate', textContent: 'old' });
      document.body.append(button);
      window.ops.setMakeLabel('Making sarv…');
      window.ops.setMakeLabel('Importing article…');
      return button.innerHTML;
    });
    assert.equal(html, '<span class="record-dot status" aria-hidden="true"></span>Importing article…');
    await page.close();
  });
});
