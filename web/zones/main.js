/**
 * The zones overlay: draws where the pill can be dropped while the host
 * drags it. It receives no input and invokes no commands.
 */
import '../polyfills.js';
import { insideApp, listenEvent } from '../bridge/host.js';
import { drawZoneTargets, hideZoneTargets } from './zone-targets.js';

document.documentElement.dataset.host = insideApp() ? 'app' : 'browser';

const targets = new Map();
listenEvent('zones', ({ payload }) => drawZoneTargets(document, targets, payload));
listenEvent('zones-hide', () => hideZoneTargets(document));
