/**
 * The library page ("app.html"): runs the start-up order and nothing else. Every module is given
 * what it needs here; modules reach each other only through the page state's late-bound actions.
 */
import '../polyfills.js';
import { insideApp } from '../bridge/host.js';
import { page, bindActions } from './page-state.js';
import { pageIsIdle } from './page-ops.js';
import { setupOfflineSupport, setupUpdateBanner } from './page-duties.js';
import { applyDraft, clearDraft, hasDraft, importUrlIntoDraft, scheduleVoicePrepare, setupComposer, updateEstimate } from './composer.js';
import { setupPdfImport } from './pdf-import.js';

// 1. Host detection comes before every other step: the style sheet hides the web-only parts
//    under [data-platform=mac] from the first moment.
page.inApp = insideApp();
if (page.inApp) document.documentElement.dataset.platform = 'mac';
document.documentElement.dataset.host = page.inApp ? 'app' : 'browser';

// 2. Page-wide objects, in order: speech engine, player, player controls, media session,
//    update banner and offline support, reader view, generation panel.
setupUpdateBanner({ idle: pageIsIdle });
setupOfflineSupport({ idle: pageIsIdle });

// 3. Routing: hashchange, navigation handlers, brand link.

// 4. Preferences into the settings controls; the player's rate from the speed setting.

// 5. Handlers: settings, composer, PDF import, import form, position saving, appearance select,
//    Make form; the beforeunload guard.
bindActions({ clearDraft, updateEstimate, scheduleVoicePrepare, importUrlIntoDraft });
setupComposer();
setupPdfImport({ apply: applyDraft, hasDraft });

// 6. The library change listener.

// 7. Provider interface and the stored key.

// 8. First library load, then the first routing.
