// Registrar scripts: a tokenizer over the replaced text, a recursive parser
// into RegistrarKey trees, and the two walks that apply and remove them.

#include "platform/com/registrar.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/win32/ascii.h"
#include "platform/com/guid.h"
#include "platform/registry/registry.h"

namespace mfd::com {

using win32::EqualsNoCase;

namespace {

// Turns registrar script text into registry changes, and writes or deletes type library entries
// straight from a table. A script is expanded first, then parsed completely, and only then walked,
// so a script that does not parse changes nothing in the registry. The parser pulls tokens one at
// a time and holds back at most one; the trees it builds own their strings. Registration works
// from parent to child and stops at the first error, while removal handles named children before
// their parent and reports no registry errors. The type library functions use neither the parser
// nor the trees.
Result<std::string> Replace(std::string_view script, const Replacements& replacements) {
  std::string out;
  out.reserve(script.size());
  for (std::size_t i = 0; i < script.size(); ++i) {
    if (script[i] != '%') {
      out += script[i];
      continue;
    }
    const std::size_t end = script.find('%', i + 1);
    if (end == std::string_view::npos) {
      return MakeError(ErrorKind::kMalformed, "unterminated %NAME%", i);
    }
    // Two adjacent percent signs give an empty name, which stands for one literal sign. In "50%%",
    // i is 2 and end is 3, so the output is "50%".
    const std::string_view name = script.substr(i + 1, end - i - 1);
    if (name.empty()) {
      out += '%';
    } else {
      auto it = replacements.find(std::string(name));
      if (it == replacements.end()) {
        return MakeError(ErrorKind::kMalformed, "no replacement for %" + std::string(name) + "%",
                         i);
      }
      // The inserted text is not scanned again, so a percent sign inside a replacement stays as it
      // is.
      out += it->second;
    }
    i = end;
  }
  return out;
}

// Only words and quoted texts fill text. The two kinds stay apart because flags and val count as
// keywords only when bare; in quotes they are ordinary key names.
struct Token {
  enum Kind { kWord, kQuoted, kOpen, kClose, kEquals, kEnd } kind = kEnd;
  std::string text;
  std::size_t offset = 0;
};

class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {}

  Result<Token> Next() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    Token token;
    token.offset = pos_;
    // pos_ does not move at the end of the text, so further calls keep returning kEnd.
    if (pos_ == text_.size()) return token;
    const char c = text_[pos_];
    // A brace stands alone only when a blank or the end follows it; glued to
    // text it belongs to a word, as in a class id key "{...}".
    const bool alone = pos_ + 1 == text_.size() || IsSpace(text_[pos_ + 1]);
    // "{ab} {" gives the word "{ab}" and then kOpen. A block brace written right against the next
    // name, as in "{val", is therefore read as part of a word. An equals sign needs no blanks
    // around it.
    if (((c == '{' || c == '}') && alone) || c == '=') {
      token.kind = c == '{' ? Token::kOpen : c == '}' ? Token::kClose : Token::kEquals;
      ++pos_;
      return token;
    }
    if (c == '\'') {
      token.kind = Token::kQuoted;
      ++pos_;
      for (;;) {
        if (pos_ == text_.size()) {
          return MakeError(ErrorKind::kTruncated, "unterminated quoted text", token.offset);
        }
        if (text_[pos_] == '\'') {
          // 'it''s' yields it's. The bounds test comes first, so a closing quote that is the last
          // character of the text ends the token.
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
            token.text += '\'';
            pos_ += 2;
            continue;
          }
          ++pos_;
          return token;
        }
        token.text += text_[pos_++];
      }
    }
    token.kind = Token::kWord;
    // The first character is already known to be no blank, equals sign or quote, so at least one
    // character is taken and the tokenizer moves on.
    while (pos_ < text_.size() && !IsSpace(text_[pos_]) && text_[pos_] != '=' &&
           text_[pos_] != '\'') {
      token.text += text_[pos_++];
    }
    return token;
  }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
  std::string_view text_;
  std::size_t pos_ = 0;
};

class Parser {
 public:
  explicit Parser(std::string_view text) : tokens_(text) {}

  // The end of the text is accepted only between roots. A root may appear more than once; each
  // block becomes its own entry, in script order. Long and short names are reduced to the short
  // form, which RootKey compares exactly.
  Result<std::vector<RegistrarRoot>> Script() {
    std::vector<RegistrarRoot> roots;
    for (;;) {
      auto token = Take();
      if (!token) return token.error();
      if (token->kind == Token::kEnd) return roots;
      if (token->kind != Token::kWord) return Fail("root key expected", *token);
      RegistrarRoot root;
      const std::string& name = token->text;
      if (EqualsNoCase(name, "HKCR") || EqualsNoCase(name, "HKEY_CLASSES_ROOT")) {
        root.root = "HKCR";
      } else if (EqualsNoCase(name, "HKCU") || EqualsNoCase(name, "HKEY_CURRENT_USER")) {
        root.root = "HKCU";
      } else if (EqualsNoCase(name, "HKLM") || EqualsNoCase(name, "HKEY_LOCAL_MACHINE")) {
        root.root = "HKLM";
      } else {
        return Fail("unknown root key", *token);
      }
      if (auto open = Expect(Token::kOpen, "'{' expected after the root"); !open) {
        return open.error();
      }
      // The null values pointer makes Body refuse a val line directly under a root.
      auto keys = Body(&root.keys, nullptr, 0);
      if (!keys) return keys.error();
      roots.push_back(std::move(root));
    }
  }

 private:
  // Bounds the recursion of Body, and with it the depth of the trees that Apply and Remove recurse
  // through. A root's block has depth 0, so a block at depth 64 is read and one at 65 is refused.
  static constexpr int kMaxDepth = 64;

  Error Fail(const std::string& what, const Token& at) {
    return MakeError(ErrorKind::kMalformed, what, at.offset);
  }

  // A token held back by Peek has to come out before the tokenizer is asked again, or tokens would
  // be handled out of order.
  Result<Token> Take() {
    if (peeked_) {
      Token token = std::move(*peeked_);
      peeked_.reset();
      return token;
    }
    return tokens_.Next();
  }
  // Hands out a copy, so the caller's token stays usable after Take has emptied peeked_.
  Result<Token> Peek() {
    if (!peeked_) {
      auto token = tokens_.Next();
      if (!token) return token.error();
      peeked_ = std::move(*token);
    }
    return *peeked_;
  }
  Result<Token> Expect(Token::Kind kind, const char* what) {
    auto token = Take();
    if (!token) return token.error();
    if (token->kind != kind) return Fail(what, *token);
    return token;
  }

  // Expects the equals sign to be consumed already. Only the member that belongs to the type is
  // filled, and SetValue picks that member by the same type.
  Result<RegistrarValue> Value(std::string name) {
    auto type = Take();
    if (!type) return type.error();
    if (type->kind != Token::kWord) return Fail("value type expected", *type);
    auto data = Expect(Token::kQuoted, "quoted value expected");
    if (!data) return data.error();
    RegistrarValue value;
    value.name = std::move(name);
    if (EqualsNoCase(type->text, "s")) {
      value.type = REG_SZ;
      value.text = data->text;
    } else if (EqualsNoCase(type->text, "d")) {
      value.type = REG_DWORD;
      const std::string& digits = data->text;
      char* end = nullptr;
      // Base 0 lets the prefix choose the base, so '16' and '0x10' both give 16. A number too
      // large for strtoull comes back as its maximum and fails the range test below.
      const unsigned long long number = std::strtoull(digits.c_str(), &end, 0);
      if (digits.empty() || end == nullptr || *end != '\0' || number > 0xFFFFFFFFull) {
        return Fail("bad number", *data);
      }
      value.number = static_cast<DWORD>(number);
    } else if (EqualsNoCase(type->text, "b")) {
      value.type = REG_BINARY;
      const std::string& hex = data->text;
      if (hex.size() % 2 != 0) return Fail("odd number of hex digits", *data);
      for (std::size_t i = 0; i < hex.size(); i += 2) {
        unsigned byte = 0;
        // sscanf alone would accept a blank or a sign in the pair, hence the two isxdigit tests.
        // '0AFF' gives the bytes 0x0A and 0xFF; an empty text gives no bytes and is valid.
        if (std::sscanf(hex.substr(i, 2).c_str(), "%2x", &byte) != 1 ||
            !std::isxdigit(static_cast<unsigned char>(hex[i])) ||
            !std::isxdigit(static_cast<unsigned char>(hex[i + 1]))) {
          return Fail("bad hex digit", *data);
        }
        value.bytes.push_back(static_cast<BYTE>(byte));
      }
    } else {
      return Fail("unknown value type", *type);
    }
    return value;
  }

  // Reads keys (and, inside a key, named values) up to the closing '}'.
  Result<bool> Body(std::vector<RegistrarKey>* keys, std::vector<RegistrarValue>* values,
                    int depth) {
    if (depth > kMaxDepth) return MakeError(ErrorKind::kTooLarge, "keys nested too deep");
    for (;;) {
      auto token = Take();
      if (!token) return token.error();
      if (token->kind == Token::kClose) return true;
      if (token->kind == Token::kEnd) return Fail("'}' missing", *token);
      if (token->kind != Token::kWord && token->kind != Token::kQuoted) {
        return Fail("key name expected", *token);
      }
      if (token->kind == Token::kWord && EqualsNoCase(token->text, "val")) {
        if (values == nullptr) return Fail("'val' outside a key", *token);
        auto name = Take();
        if (!name) return name.error();
        if (name->kind != Token::kWord && name->kind != Token::kQuoted) {
          return Fail("value name expected", *name);
        }
        if (auto eq = Expect(Token::kEquals, "'=' expected"); !eq) return eq.error();
        auto value = Value(name->text);
        if (!value) return value.error();
        values->push_back(std::move(*value));
        continue;
      }
      RegistrarKey key;
      if (token->kind == Token::kWord) {
        RegistrarKey::Flag flag = RegistrarKey::Flag::kNone;
        // Once a flag is seen, the next token is the name and is not checked for keywords again,
        // so "ForceRemove val" names a key called val.
        if (EqualsNoCase(token->text, "NoRemove")) flag = RegistrarKey::Flag::kNoRemove;
        if (EqualsNoCase(token->text, "ForceRemove")) flag = RegistrarKey::Flag::kForceRemove;
        if (EqualsNoCase(token->text, "Delete")) flag = RegistrarKey::Flag::kDelete;
        if (flag != RegistrarKey::Flag::kNone) {
          key.flag = flag;
          token = Take();
          if (!token) return token.error();
          if (token->kind != Token::kWord && token->kind != Token::kQuoted) {
            return Fail("key name expected", *token);
          }
        }
      }
      // Each node must stand for one level: Remove opens, checks and deletes a single key per
      // node, so a path in one name would leave its intermediate keys behind.
      if (token->text.empty() || token->text.find('\\') != std::string::npos) {
        return Fail("key names are single, non-empty parts", *token);
      }
      key.name = token->text;
      // Value and block are both optional, so the next token is only looked at. If it is neither
      // an equals sign nor an opening brace, it belongs to the next entry or closes this block.
      auto next = Peek();
      if (!next) return next.error();
      if (next->kind == Token::kEquals) {
        (void)Take();
        auto value = Value("");
        if (!value) return value.error();
        key.default_value = std::move(*value);
        next = Peek();
        if (!next) return next.error();
      }
      if (next->kind == Token::kOpen) {
        (void)Take();
        // key moves into the list only after its block is read, so the pointers to its vectors
        // stay valid during the recursion.
        auto body = Body(&key.children, &key.values, depth + 1);
        if (!body) return body.error();
      }
      keys->push_back(std::move(key));
    }
  }

  Tokenizer tokens_;
  std::optional<Token> peeked_;
};

// HKCR is also the fallback; Script stores no names but the three.
HKEY RootKey(const std::string& root) {
  if (root == "HKCU") return HKEY_CURRENT_USER;
  if (root == "HKLM") return HKEY_LOCAL_MACHINE;
  return HKEY_CLASSES_ROOT;
}

// An empty name addresses the key's default value, so default and named values share this path.
LONG SetValue(HKEY key, const RegistrarValue& value) {
  switch (value.type) {
    case REG_DWORD:
      return RegSetValueEx(key, value.name.c_str(), 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&value.number), sizeof(DWORD));
    case REG_BINARY:
      return RegSetValueEx(key, value.name.c_str(), 0, REG_BINARY, value.bytes.data(),
                           static_cast<DWORD>(value.bytes.size()));
    default:
      // The size counts the terminating null: the text abc is written as 4 bytes.
      return RegSetValueEx(key, value.name.c_str(), 0, REG_SZ,
                           reinterpret_cast<const BYTE*>(value.text.c_str()),
                           static_cast<DWORD>(value.text.size() + 1));
  }
}

LONG Apply(HKEY parent, const RegistrarKey& node) {
  using Flag = RegistrarKey::Flag;
  if (node.flag == Flag::kDelete || node.flag == Flag::kForceRemove) {
    // A tree that does not exist is fine, as on a first registration. ForceRemove then goes on to
    // create the key afresh.
    const LONG status = RegDeleteTree(parent, node.name.c_str());
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return status;
    // Values and children written under a Delete key are never applied.
    if (node.flag == Flag::kDelete) return ERROR_SUCCESS;
  }
  LONG status = ERROR_SUCCESS;
  registry::Key key = registry::Key::Create(parent, node.name, KEY_ALL_ACCESS, &status);
  if (!key) return status;
  if (node.default_value) {
    if (status = SetValue(key.get(), *node.default_value); status != ERROR_SUCCESS) return status;
  }
  for (const RegistrarValue& value : node.values) {
    if (status = SetValue(key.get(), value); status != ERROR_SUCCESS) return status;
  }
  for (const RegistrarKey& child : node.children) {
    // Children are created relative to this key's handle, so it must stay open through the
    // recursion.
    if (status = Apply(key.get(), child); status != ERROR_SUCCESS) return status;
  }
  return ERROR_SUCCESS;
}

void Remove(HKEY parent, const RegistrarKey& node) {
  using Flag = RegistrarKey::Flag;
  // Registration only deleted this key, so there is nothing of the script's to take back.
  if (node.flag == Flag::kDelete) return;
  if (node.flag == Flag::kForceRemove) {
    RegDeleteTree(parent, node.name.c_str());
    return;
  }
  registry::Key key = registry::Key::Open(parent, node.name, KEY_ALL_ACCESS);
  if (!key) return;
  // Must run before the subkey check below, or the script's own children would count as foreign
  // and keep the key alive.
  for (const RegistrarKey& child : node.children) Remove(key.get(), child);
  if (node.flag == Flag::kNoRemove) {
    // Only named values go; the default value of a key that stays is left in place.
    for (const RegistrarValue& value : node.values) key.DeleteValue(value.name);
    return;
  }
  const bool has_subkeys = !key.SubKeyNames().empty();
  if (has_subkeys) {
    for (const RegistrarValue& value : node.values) key.DeleteValue(value.name);
    return;
  }
  // The handle is closed first so that this function does not hold open the key it deletes through
  // the parent.
  key.Close();
  RegDeleteKey(parent, node.name.c_str());
}

}  // namespace

Result<std::vector<RegistrarRoot>> ParseRegistrarScript(std::string_view script,
                                                        const Replacements& replacements) {
  auto text = Replace(script, replacements);
  if (!text) return text.error();
  // The parser only views the text, so text has to live until Script returns.
  Parser parser(*text);
  return parser.Script();
}

HRESULT UpdateRegistryFromScript(std::string_view script, bool do_register,
                                 const Replacements& replacements) {
  auto roots = ParseRegistrarScript(script, replacements);
  if (!roots) return E_INVALIDARG;
  for (const RegistrarRoot& root : *roots) {
    for (const RegistrarKey& key : root.keys) {
      if (do_register) {
        // Keys after the failing one are not attempted.
        if (Apply(RootKey(root.root), key) != ERROR_SUCCESS) return REGDB_E_WRITEREGDB;
      } else {
        Remove(RootKey(root.root), key);
      }
    }
  }
  return S_OK;
}

std::string EscapeScriptText(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    // it's becomes it''s, which the tokenizer reads back as it's.
    if (c == '\'') out += '\'';
  }
  return out;
}

namespace {

// Written for dual interfaces. DispatchProxy::QueryExtra does not accept this class by itself, so
// there a dual interface depends on a factory from FindDualProxy.
constexpr GUID kAutomationProxy = {0x00020424, 0x0000, 0x0000,
                                   {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// DispatchProxy::QueryExtra compares the registered ProxyStubClsid32 with this same GUID and then
// answers with its own IDispatch, so the two values must stay equal.
constexpr GUID kDispatchProxy = {0x00020420, 0x0000, 0x0000,
                                 {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Registration and removal both build the key name here, so they address the same key; major 1 and
// minor 0 give "1.0".
std::string VersionText(const TypeLibraryInfo& library) {
  return std::to_string(library.major) + "." + std::to_string(library.minor);
}

}  // namespace

HRESULT RegisterTypeLibrary(const TypeLibraryInfo& library, std::string_view module_path) {
  const std::string base = "TypeLib\\" + GuidToString(library.libid) + "\\" + VersionText(library);
  char lcid[16];
  // The locale key is named in hex without a prefix: 1033 becomes "409".
  std::snprintf(lcid, sizeof(lcid), "%x", static_cast<unsigned>(library.lcid));
  std::string folder(module_path);
  const std::size_t slash = folder.find_last_of('/');
  // "/opt/app/server.so" gives "/opt/app"; a path without a slash gives an empty folder.
  folder = slash == std::string::npos ? std::string() : folder.substr(0, slash);

  bool ok = true;
  // ok stays false after the first failure, so a later success cannot hide it from the result.
  auto set = [&](const std::string& path, std::string_view name, std::string_view value) {
    registry::Key key = registry::Key::Create(HKEY_CLASSES_ROOT, path);
    ok = ok && key && key.SetString(name, value) == ERROR_SUCCESS;
  };
  set(base, "", library.help);
  set(base + "\\" + lcid + "\\win32", "", module_path);
  set(base + "\\FLAGS", "", "0");
  set(base + "\\HELPDIR", "", folder);
  for (const auto& entry : library.interfaces) {
    if (entry.kind == TypeLibraryInfo::Kind::kCustom) continue;
    const std::string path = "Interface\\" + GuidToString(*entry.iid);
    const std::string proxy = GuidToString(
        entry.kind == TypeLibraryInfo::Kind::kDual ? kAutomationProxy : kDispatchProxy);
    set(path, "", entry.name);
    set(path + "\\ProxyStubClsid", "", proxy);
    set(path + "\\ProxyStubClsid32", "", proxy);
    set(path + "\\TypeLib", "", GuidToString(library.libid));
    set(path + "\\TypeLib", "Version", VersionText(library));
  }
  return ok ? S_OK : SELFREG_E_TYPELIB;
}

HRESULT UnregisterTypeLibrary(const TypeLibraryInfo& library) {
  for (const auto& entry : library.interfaces) {
    if (entry.kind == TypeLibraryInfo::Kind::kCustom) continue;
    RegDeleteTree(HKEY_CLASSES_ROOT, ("Interface\\" + GuidToString(*entry.iid)).c_str());
  }
  const std::string lib = "TypeLib\\" + GuidToString(library.libid);
  RegDeleteTree(HKEY_CLASSES_ROOT, (lib + "\\" + VersionText(library)).c_str());
  // Looked at only after this version's tree is deleted. With 1.0 and 2.0 registered, removing 1.0
  // leaves 2.0 as a subkey and the library key stays.
  registry::Key key = registry::Key::Open(HKEY_CLASSES_ROOT, lib);
  if (key && key.SubKeyNames().empty()) {
    key.Close();
    RegDeleteKey(HKEY_CLASSES_ROOT, lib.c_str());
  }
  return S_OK;
}

}  // namespace mfd::com
