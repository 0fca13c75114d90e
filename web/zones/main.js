import { insideApp } from '../bridge/host.js';

document.documentElement.dataset.host = insideApp() ? 'app' : 'browser';
