/*
 * Answers a page's request from the built-in asset table. The path is normalised, matched to an
 * entry through a few fallbacks, and the entry's body is decompressed. HTML pages also get the
 * content security policy written into them, extended with the script hashes that apply to that
 * page. A failure is reported in the response itself, with found set to false and a message.
 */
#include "asset_response.h"

#include <array>

#include "brotli_body.h"

namespace quillo::config {
namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
  // The size test comes first because the subtraction would wrap around for a text shorter than
  // the suffix.
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Puts keys in the form resolve_request looks up, with one leading slash, and leaves those that
// have it alone.
std::string absolute(std::string_view key) {
  if (!key.empty() && key.front() == '/') return std::string(key);
  return "/" + std::string(key);
}

// The policy sits between double quotes, so a quote inside it would end the attribute early.
// Single quotes, as in 'self', need no escaping there.
std::string escape_attribute(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '"': out += "&quot;"; break;
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out += c;
    }
  }
  return out;
}

// Qt WebEngine 6.4's scheme handler cannot set response headers, so the policy travels inside
// the document, ahead of every script of the page.
std::string with_policy_meta(std::string html, std::string_view policy) {
  const std::string meta =
      "<meta http-equiv=\"Content-Security-Policy\" content=\"" + escape_attribute(policy) + "\">";
  std::size_t head = html.find("<head");
  // Goes on to the end of the tag, so attributes on it are passed over. In "<html><head><title>"
  // the tag starts at 6 and ends at 11, and the policy goes in at 12. Without a head it goes to
  // the very front.
  if (head != std::string::npos) head = html.find('>', head);
  const std::size_t at = head == std::string::npos ? 0 : head + 1;
  html.insert(at, meta);
  return html;
}

}  // namespace

// Drops a single trailing slash: "/app/" becomes "/app", and "/" becomes empty and so
// "index.html". The result may point into the caller's path and must not outlive it.
std::string_view request_key(std::string_view request_path) {
  if (!request_path.empty() && request_path.back() == '/') request_path.remove_suffix(1);
  if (request_path.empty()) return "index.html";
  return request_path;
}

std::string_view content_type_for(std::string_view path) {
  struct Type {
    std::string_view extension;
    std::string_view mime;
  };
  static constexpr std::array<Type, 8> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".wasm", "application/wasm"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".json", "application/json"},
  }};
  // Extensions are compared with their case. ".mjs" does not end in ".js", so the order of the
  // table does not affect the answer.
  for (const Type& type : kTypes) {
    if (ends_with(path, type.extension)) return type.mime;
  }
  return "application/octet-stream";
}

// Adds the hashes at the end of the script-src directive, each after a space. With a hash H,
// "script-src 'self'; img-src *" becomes "script-src 'self' H; img-src *". A policy without that
// directive is returned unchanged.
std::string policy_with_hashes(std::string_view policy, const AssetTable& table, std::string_view page) {
  std::string extra;
  for (std::string_view hash : table.script_hashes) (extra += ' ') += hash;
  for (std::string_view hash : table.hashes_of_page(page)) (extra += ' ') += hash;
  std::string out(policy);
  if (extra.empty()) return out;
  const std::size_t directive = out.find("script-src");
  if (directive == std::string::npos) return out;
  std::size_t end = out.find(';', directive);
  // The last directive may have no semicolon, in which case the hashes go at the end of the
  // policy.
  if (end == std::string::npos) end = out.size();
  out.insert(end, extra);
  return out;
}

const AssetEntry* resolve_request(const AssetTable& table, std::string_view request_path) {
  const std::string key = absolute(request_key(request_path));
  // Tried in order: "/app" looks for "/app", "/app.html", "/app/index.html" and then
  // "/index.html". Because of the last one an unknown path gets the start page, and null means
  // that the table lacks even that.
  const std::array<std::string, 4> candidates{key, key + ".html", key + "/index.html", "/index.html"};
  for (const std::string& candidate : candidates) {
    if (const AssetEntry* entry = table.find(candidate)) return entry;
  }
  return nullptr;
}

AssetResponse answer_request(const AssetTable& table, std::string_view request_path, std::string_view policy) {
  const AssetEntry* entry = resolve_request(table, request_path);
  if (entry == nullptr) return AssetResponse{false, {}, {}, {}, "asset not found: " + std::string(request_path)};
  // The path that matched, not the one requested, decides the type and the page hashes. A request
  // for "/app" answered by "/app.html" is therefore treated as HTML.
  const std::string path(entry->path);
  AssetResponse response;
  response.found = true;
  response.path = path;
  response.mime = std::string(content_type_for(path));
  Result<std::string> body = decompress_body(*entry);
  // Keeps the path, unlike the not-found answer, so the caller can tell a damaged asset from a
  // missing one.
  if (!body) return AssetResponse{false, path, {}, {}, "asset " + path + " is damaged: " + body.error()};
  response.body = std::move(body.value());
  // Has to follow the decompression, because the policy is inserted into the plain HTML.
  if (response.mime == "text/html") {
    response.body = with_policy_meta(std::move(response.body), policy_with_hashes(policy, table, path));
  }
  return response;
}

}  // namespace quillo::config
