// The shelf-first script: a classic script in the head of the library page. A start whose first
// view will be the shelf (an address without a view of its own, and a shelf snapshot holding
// sarvs) shows nothing of the page until the page has chosen that view: the composer, the view
// of the markup, would otherwise be drawn first and then replaced. The page's first view ends
// the wait; should the page never choose one, the wait ends on its own soon after the load.
(function () {
  var root = document.documentElement;
  var hash = location.hash;
  if (hash !== '' && hash !== '#' && hash !== '#library') return;
  var sarvs = null;
  try {
    sarvs = JSON.parse(localStorage.getItem('quillo-shelf') || 'null');
  } catch (error) {
    return;
  }
  if (!sarvs || !Array.isArray(sarvs.sarvs) || sarvs.sarvs.length === 0) return;
  root.setAttribute('data-shelf-first', '');
  window.addEventListener('load', function () {
    setTimeout(function () {
      root.removeAttribute('data-shelf-first');
    }, 2000);
  });
})();
