/**
 * One shelf card: the cassette, the title, the state row with the actions that state allows, and
 * Save text and Remove. A card is drawn once from its record; the shelf draws a new card when
 * its sarv shows something else, and patches only whether Continue is offered.
 */
import { cardState, listenLabel, partCount, progressValue, recordedPercent, storedSections } from './card-state.js';
import { createCassette } from './cassette.js';

const cardClasses = 'article card card-border card-sm bg-base-100 shadow-sm';
const smallButtonClasses = 'btn btn-ghost btn-xs';

function button(doc, text, className, onClick) {
  const element = doc.createElement('button');
  element.type = 'button';
  element.className = className;
  element.textContent = text;
  element.addEventListener('click', onClick);
  return element;
}

function progressBar(doc, className, value, max, label) {
  const bar = doc.createElement('progress');
  bar.className = `progress ${className}`;
  bar.max = 100;
  bar.value = progressValue(value, max);
  bar.setAttribute('aria-label', label);
  return bar;
}

function hint(doc, text) {
  const element = doc.createElement('span');
  element.className = 'sarv-status';
  element.textContent = text;
  return element;
}

/**
 * The card of one sarv.
 * @param {Document} doc
 * @param {import('../../pipeline/library/library-store.js').SarvRecord} record
 * @param {{generatingId: string|null, isGenerating: boolean, openId: string|null, recordedElsewhere?: ReadonlySet<string>}} page
 *   what the page is doing: the sarv being made here, whether any run goes on, the open sarv, and
 *   the sarvs that other pages record
 * @param {{play: Function, stop: Function, resume: Function, saveText: Function, remove: Function}} on
 *   what the card's buttons do, each called with the record
 * @returns {HTMLElement}
 */
export function createCard(doc, record, page, on) {
  const title = record.title ?? '';
  const state = cardState(record, page.generatingId, page.recordedElsewhere);
  const completed = record.completed ?? 0;
  const parts = partCount(record);

  const card = doc.createElement('article');
  card.className = cardClasses;
  if (record.id === page.openId) card.classList.add('active');
  card.dataset.article = record.id;
  const body = doc.createElement('div');
  body.className = 'card-body';

  const header = doc.createElement('div');
  header.className = 'article-header';
  const heading = doc.createElement('h3');
  // Imported titles run to hundreds of characters: two lines show, the whole title on hover.
  heading.className = 'line-clamp-2';
  heading.textContent = title;
  heading.title = title;
  header.append(createCassette(doc, record, () => on.play(record)), heading);
  body.append(header);

  const row = doc.createElement('div');
  row.className = 'row';
  if (state === 'ready') {
    const duration = Number.isFinite(record.duration) && record.duration > 0 ? record.duration : 1;
    const bar = progressBar(doc, 'listening-progress', record.position ?? 0, duration, `Listening progress for ${title}`);
    bar.dataset.duration = String(duration);
    body.append(bar);
    row.append(button(doc, listenLabel(record.position, record.duration), 'btn sarv-play btn-soft btn-primary btn-sm', () => on.play(record)));
  } else if (state === 'generating') {
    body.append(progressBar(doc, 'narration-progress', storedSections(record), parts, 'Narration progress'));
    row.append(hint(doc, 'Recording…'), button(doc, 'Stop', smallButtonClasses, () => on.stop(record)));
  } else if (state === 'elsewhere') {
    // Its progress as its recorder stores it; Continue would start a second recorder of it.
    body.append(progressBar(doc, 'narration-progress', storedSections(record), parts, 'Narration progress'));
    row.append(hint(doc, 'Recording…'));
  } else {
    if (record.error) {
      const failure = doc.createElement('p');
      failure.className = 'failure';
      failure.textContent = record.error;
      body.append(failure);
    }
    const resume = button(doc, completed > 0 ? 'Continue' : 'Try again', smallButtonClasses, () => on.resume(record));
    resume.disabled = page.isGenerating;
    row.append(hint(doc, `${recordedPercent(record)}% recorded`), resume);
  }
  if (state !== 'ready' && completed > 0) row.append(button(doc, 'Listen now', smallButtonClasses, () => on.play(record)));
  body.append(row);

  const actions = doc.createElement('div');
  actions.className = 'actions';
  actions.append(button(doc, 'Save text', smallButtonClasses, () => on.saveText(record)));
  if (state !== 'generating') actions.append(button(doc, 'Remove', 'btn btn-ghost btn-xs sarv-remove', () => on.remove(record)));
  body.append(actions);

  card.append(body);
  return card;
}
