/**
 * The pill page: reads the selection aloud in the floating pill. Start-up
 * makes the page's one engine, player and media-session binding, installs the
 * listeners, and prepares the voice before any reading is asked for.
 */
import '../polyfills.js';
import { insideApp, invokeCommand } from '../bridge/host.js';
import { platformWords } from '../bridge/platform-words.js';
import { warmAudioSystem, warmMediaPipeline } from '../pipeline/playback/audio-system-warmup.js';
import { bindMediaSession } from '../pipeline/playback/media-session.js';
import { togglePlayback } from '../pipeline/playback/playback-controls.js';
import { SarvPlayer } from '../pipeline/playback/sarv-player.js';
import { SoundBridge, startAudioContext } from '../pipeline/playback/sound-bridge.js';
import { SpeechEngine } from '../speech/speech-engine.js';
import { startBusyReporting } from './busy-report.js';
import { listenToHost } from './host-events.js';
import { bindMainButton, labelReadShortcut } from './main-button.js';
import { readPillSpeed } from './playback-speed.js';
import { logPageFailures } from './pill-log.js';
import { bindMessageAction } from './pill-modes.js';
import { createPillPage, findPillElements } from './pill-page.js';
import { renderPill } from './pill-render.js';
import { bindTransport } from './transport.js';
import { prepareVoice } from './voice-warm-up.js';

document.documentElement.dataset.host = insideApp() ? 'app' : 'browser';
logPageFailures(window);

const elements = findPillElements(document);
const { audio } = elements;
if (insideApp()) labelReadShortcut(elements.sarv, platformWords.readShortcut);
const page = createPillPage({ elements, engine: SpeechEngine(), storage: localStorage, speed: readPillSpeed(localStorage) });
page.player = new SarvPlayer(audio, { onChange: () => renderPill(page) });
page.bridge = new SoundBridge(audio, startAudioContext(window));
page.setMediaMetadata = bindMediaSession(audio);
for (const type of ['play', 'pause', 'timeupdate', 'ratechange']) audio.addEventListener(type, () => renderPill(page));

bindMessageAction(page);
bindTransport(page);
// Failures of these two commands are left to the page's rejection log.
bindMainButton(elements.sarv, {
  onDrag: () => invokeCommand('drag_pill'),
  onClick: () => (page.session ? togglePlayback(audio).catch(() => {}) : invokeCommand('read_selection_command')),
});
startBusyReporting(page);
listenToHost(page);
prepareVoice(page);
// What the first reading's sound would wait for beyond the voice, readied once at start rather
// than after the first press: the engine's audio system and its media pipeline (the audio
// context above runs from the start for the same reason).
warmAudioSystem(window);
warmMediaPipeline(document);
