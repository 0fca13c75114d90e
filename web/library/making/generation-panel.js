/**
 * The progress card of the "recording" view: which sarv is being made, how far it got, and the
 * one action that fits its stage (stop, continue or play).
 */

/** @typedef {'preparing'|'recording'|'paused'|'ready'} GenerationStage */

const stageDetails = {
  paused: null,
  preparing: 'Preparing voice. The first sarv downloads it.',
  recording: 'Keep this tab open.',
};

const stageHeadings = {
  ready: 'Your sarv is ready.',
  paused: 'Sarv paused.',
};

/**
 * The card's texts for a record at a stage.
 * @param {{parts?: string[], savedCount?: number, completed?: number, error?: string}} record
 * @param {GenerationStage} stage
 * @returns {{percent: number, heading: string, detail: string}}
 */
export function generationProgressText(record, stage) {
  const total = record.parts?.length ?? 0;
  const done = Math.min(total, record.savedCount ?? record.completed ?? 0);
  const percent = Math.floor((done / Math.max(1, total)) * 100);
  const heading = stageHeadings[stage] ?? 'Making your sarv…';
  const detail = stage === 'paused' ? (record.error ?? '') : (stageDetails[stage] ?? '');
  return { percent, heading, detail };
}

const actionLabels = {
  preparing: 'Stop & save progress',
  recording: 'Stop & save progress',
  paused: 'Continue making sarv',
  ready: 'Play sarv',
};

/** The progress card `generation-panel`. */
export class GenerationPanel {
  #record = null;
  /** @type {GenerationStage} */
  #stage = 'preparing';
  #detail = '';
  #elements;
  #window;

  /**
   * @param {{document: Document, onStop: () => void, onResume: (record: object) => void,
   *   onPlay: (record: object) => void}} options
   */
  constructor({ document, onStop, onResume, onPlay }) {
    const byId = (id) => document.getElementById(id);
    this.#window = document.defaultView;
    this.#elements = {
      panel: byId('generation-panel'),
      heading: byId('generation-heading'),
      title: byId('generation-title'),
      stage: byId('generation-stage'),
      percent: byId('generation-percent'),
      progress: byId('generation-progress'),
      action: byId('generation-action'),
      listen: byId('generation-listen'),
    };
    this.#elements.action.addEventListener('click', () => {
      if (!this.#record) return;
      if (this.#stage === 'ready') onPlay(this.#record);
      else if (this.#stage === 'paused') onResume(this.#record);
      else onStop();
    });
    this.#elements.listen.addEventListener('click', () => {
      if (this.#record) onPlay(this.#record);
    });
  }

  /** Whether the card shows a sarv. */
  get hasSarv() {
    return this.#record !== null;
  }

  /** @param {boolean} visible */
  setVisible(visible) {
    this.#elements.panel.hidden = !visible;
  }

  /** Shows a run starting on `record` and brings the card into view. */
  start(record) {
    this.#show(record, 'preparing', '');
    const reduced = this.#window?.matchMedia?.('(prefers-reduced-motion: reduce)').matches;
    this.#elements.panel.scrollIntoView({ block: 'start', behavior: reduced ? 'auto' : 'smooth' });
  }

  /**
   * @param {object} record
   * @param {GenerationStage} stage
   * @param {string} [detail] replaces the stage's own detail text
   */
  update(record, stage, detail = '') {
    this.#show(record, stage, detail);
  }

  /** Shows how the run on `record` ended. */
  finish(record) {
    this.#show(record, record.status === 'ready' ? 'ready' : 'paused', '');
  }

  /** Forgets the sarv `id` and hides the card when it shows that sarv. */
  remove(id) {
    if (this.#record?.id !== id) return;
    this.#record = null;
    this.setVisible(false);
  }

  #show(record, stage, detail) {
    [this.#record, this.#stage, this.#detail] = [record, stage, detail];
    this.#render();
  }

  #render() {
    const record = this.#record;
    if (!record) return;
    const text = generationProgressText(record, this.#stage);
    const el = this.#elements;
    el.panel.dataset.stage = this.#stage;
    el.heading.textContent = text.heading;
    el.title.textContent = record.title ?? '';
    el.stage.textContent = this.#detail || text.detail;
    el.progress.value = text.percent;
    el.percent.textContent = `${text.percent}%`;
    el.listen.hidden = !(record.completed > 0) || this.#stage === 'ready';
    el.action.textContent = actionLabels[this.#stage];
  }
}
