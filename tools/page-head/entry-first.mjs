/**
 * The page build puts a page's entry module, its preloads and its style sheet at the end of the
 * head, after the classic scripts there. The engine asks for a resource only once its parser
 * reaches the element, and a classic script stops the parser until it has loaded and run, so
 * those requests waited for each classic script in turn. Moved ahead of the first classic
 * script, they load beside them; nothing runs earlier than before: a module runs once the
 * document is parsed, and the classic scripts still run before the first frame.
 */

/** The elements the build writes for an entry: its module, the module preloads, its style sheets. */
const entryTag = /^[ \t]*<(?:script type="module"[^>]*><\/script>|link rel="(?:modulepreload|stylesheet)"[^>]*>)[ \t]*\n/gm;
const classicScript = /^[ \t]*<script(?![^>]*\btype=)[^>]*\bsrc=[^>]*><\/script>/m;

/**
 * Moves the head's entry elements in front of its first classic script; a head without classic
 * scripts, or whose entry elements come first already, is left as it is.
 * @param {string} html a built page
 * @returns {string}
 */
export function entryBeforeClassicScripts(html) {
  const headEnd = html.indexOf('</head>');
  if (headEnd < 0) return html;
  const head = html.slice(0, headEnd);
  const classic = head.match(classicScript);
  if (!classic) return html;
  const before = head.slice(0, classic.index);
  const after = head.slice(classic.index);
  const moved = after.match(entryTag) ?? [];
  if (moved.length === 0) return html;
  return before + moved.join('') + after.replace(entryTag, '') + html.slice(headEnd);
}

/**
 * The build step that applies {@link entryBeforeClassicScripts} to every page.
 * @returns {import('vite').Plugin}
 */
export function entryFirst() {
  return {
    name: 'entry-first',
    apply: 'build',
    transformIndexHtml: { order: 'post', handler: entryBeforeClassicScripts },
  };
}
