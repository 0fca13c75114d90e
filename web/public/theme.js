// The appearance script: a classic script in the head of every page, so the page is painted in
// the right appearance from the first frame (the pages' policy admits no inline script). It
// follows the system while the choice is "system", and other windows' changes through "storage".
(function () {
  var root = document.documentElement;
  var prefersDark = window.matchMedia ? window.matchMedia('(prefers-color-scheme: dark)') : null;

  function storedChoice() {
    try {
      return localStorage.getItem('quillo-theme') || 'system';
    } catch (error) {
      return 'system';
    }
  }

  function apply() {
    var choice = storedChoice();
    var theme = choice === 'light' || choice === 'dark' ? choice : prefersDark && prefersDark.matches ? 'dark' : 'light';
    root.setAttribute('data-theme', theme);
    var meta = document.querySelector('meta[name="theme-color"]');
    if (meta) meta.setAttribute('content', theme === 'dark' ? '#161614' : '#fbeee2');
  }

  // The host is known before the first layout, so that the style sheet's host-specific fonts are
  // the ones that layout uses (the page's module sets the same value later).
  root.setAttribute('data-host', '__QUILLO_HOST__' in window ? 'app' : 'browser');
  apply();
  if (prefersDark) prefersDark.addEventListener('change', apply);
  window.addEventListener('storage', apply);
  window.addEventListener('quillo-theme', apply);
})();
