// Runs before the first paint so the page never flashes the wrong appearance.
(function () {
  try {
    var stored = localStorage.getItem('quillo-theme');
    if (stored === 'light' || stored === 'dark') document.documentElement.dataset.theme = stored;
  } catch (error) {
    // Storage may be unavailable; the system appearance applies.
  }
})();
