/*
 * Turns one found entry into output text: the address and line as read, a block of labelled lines,
 * or a JSON object on one line. write_entry picks the writer by form, and the writers send their
 * pieces in output order, so an entry is not built up as a whole first. In the JSON form the texts
 * taken from an entry pass through write_json_text, which reserves room, fills it and commits what
 * it used. Nothing is remembered here between two entries; the caller tells through `first`
 * whether a full block needs a blank line before it.
 */
#include "finder/output.h"

#include "common/text/text_output.h"
#include "finder/internet.h"

namespace finder {

namespace {

using nl::out_write_plain;

// An IPv6 host stands in brackets before its port.
void write_host_and_port(const InternetAddress& address) {
  // A colon within the host is what marks it as IPv6: "::1" with port 80 becomes "[::1]:80", while
  // "example.org" becomes "example.org:80".
  bool ipv6 = address.host.find(':') != std::string_view::npos;
  if (ipv6)
    out_write_plain("[");
  out_write_plain(address.host);
  out_write_plain(ipv6 ? "]:" : ":");
  // put_decimal returns the end of the digits it wrote, so the difference is their count. The
  // largest unsigned 64-bit number has 20 digits, which fits.
  char digits[24];
  out_write_plain(std::string_view(
      digits, static_cast<std::size_t>(nl::put_decimal(digits, address.port) - digits)));
}

// The CR LF is written here because the pass cuts the line end off before it splits a line.
void write_plain(const FoundEntry& entry) {
  out_write_plain(entry.address);
  out_write_plain(" ");
  out_write_plain(entry.fields.line);
  out_write_plain("\r\n");
}

// "  label     value": the value in a column of ten after two blanks; a label
// alone when the value is empty.
void write_label(std::string_view label) {
  out_write_plain("  ");
  out_write_plain(label);
}
void write_labelled(std::string_view label, std::string_view value) {
  write_label(label);
  if (!value.empty()) {
    // Takes as many of the ten blanks as the label leaves free: "sysop" has five letters and gets
    // five. A label must not be longer than ten characters, or the unsigned subtraction would
    // wrap.
    out_write_plain(std::string_view("          ", 10 - label.size()));
    out_write_plain(value);
  }
  out_write_plain("\r\n");
}

// A name, place or sysop field with each underscore as a blank.
void write_labelled_words(std::string_view label, std::string_view value) {
  write_label(label);
  if (!value.empty()) {
    out_write_plain(std::string_view("          ", 10 - label.size()));
    // Each turn writes the part before an underscore, then a blank, and drops both;
    // "New_York_City" takes two turns and leaves "City" for the write below the loop.
    for (std::size_t at; (at = value.find('_')) != std::string_view::npos;) {
      out_write_plain(value.substr(0, at));
      out_write_plain(" ");
      value.remove_prefix(at + 1);
    }
    out_write_plain(value);
  }
  out_write_plain("\r\n");
}

void write_full(const FoundEntry& entry, bool first) {
  const EntryFields& f = entry.fields;
  if (!first)
    out_write_plain("\r\n");
  out_write_plain(entry.address);
  out_write_plain("\r\n");
  write_labelled("keyword", f.keyword.empty() ? std::string_view("(node)") : f.keyword);
  write_labelled_words("system", f.name);
  write_labelled_words("place", f.place);
  write_labelled_words("sysop", f.sysop);
  write_labelled("phone", f.phone);
  write_labelled("speed", f.speed);
  write_labelled("flags", f.flags);
  if (entry.coordinator_count > 0) {
    write_label("uplink");
    // Six letters and four blanks reach the same column as write_labelled does; "internet" below
    // needs only two.
    out_write_plain("    ");
    for (std::size_t i = 0; i < entry.coordinator_count; ++i) {
      if (i > 0)
        out_write_plain(", ");
      out_write_plain(entry.coordinators[i].address);
      out_write_plain(" (");
      out_write_plain(entry.coordinators[i].keyword);
      out_write_plain(")");
    }
    out_write_plain("\r\n");
  }
  InternetAddresses(f).for_each([](const InternetAddress& address) {
    write_label("internet");
    out_write_plain("  ");
    out_write_plain(address.protocol);
    out_write_plain(" ");
    // Without a host the port is left out too, unlike in the JSON form, which still writes it.
    if (address.host.empty())
      out_write_plain("no address listed");
    else
      write_host_and_port(address);
    out_write_plain("\r\n");
  });
}

void write_json_string(std::string_view text) {
  out_write_plain("\"");
  write_json_text(text);
  out_write_plain("\"");
}

// ,"name":"text"
void write_json_member(std::string_view name, std::string_view text) {
  // The name goes out unescaped, so it must be a literal that needs no escaping. The leading comma
  // means that another member has to stand before this one.
  out_write_plain(",\"");
  out_write_plain(name);
  out_write_plain("\":");
  write_json_string(text);
}

// An empty field stays in the object as an empty string, the keyword included, so the members are
// the same for each entry.
void write_json(const FoundEntry& entry) {
  const EntryFields& f = entry.fields;
  out_write_plain("{\"address\":");
  write_json_string(entry.address);
  write_json_member("keyword", f.keyword);
  write_json_member("number", f.number);
  write_json_member("name", f.name);
  write_json_member("place", f.place);
  write_json_member("sysop", f.sysop);
  write_json_member("phone", f.phone);
  write_json_member("speed", f.speed);
  out_write_plain(",\"flags\":[");
  FlagCursor flags(f.flags, f.has_flags);
  std::string_view flag;
  for (bool first = true; flags.next(&flag); first = false) {
    if (!first)
      out_write_plain(",");
    write_json_string(flag);
  }
  out_write_plain("],\"uplink\":[");
  for (std::size_t i = 0; i < entry.coordinator_count; ++i) {
    out_write_plain(i > 0 ? ",{\"address\":" : "{\"address\":");
    write_json_string(entry.coordinators[i].address);
    write_json_member("keyword", entry.coordinators[i].keyword);
    out_write_plain("}");
  }
  out_write_plain("],\"internet\":[");
  // Held outside the lambda and captured by reference, so that it keeps its value from one address
  // to the next and only the first goes without a comma.
  bool first = true;
  InternetAddresses(f).for_each([&first](const InternetAddress& address) {
    out_write_plain(first ? "{\"protocol\":" : ",{\"protocol\":");
    first = false;
    write_json_string(address.protocol);
    out_write_plain(",\"host\":");
    if (address.host.empty())
      out_write_plain("null");
    else
      write_json_string(address.host);
    char digits[24];
    out_write_plain(",\"port\":");
    out_write_plain(std::string_view(
        digits, static_cast<std::size_t>(nl::put_decimal(digits, address.port) - digits)));
    // No host, no source.
    if (address.host.empty())
      out_write_plain(",\"source\":null}");
    else {
      write_json_member("source", source_word(address.source));
      out_write_plain("}");
    }
  });
  out_write_plain("]}\r\n");
}

}  // namespace

void write_json_text(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  // In slices, so that the escaped text of one (six bytes a byte at most)
  // fits in one reserve of the output buffer.
  constexpr std::size_t slice = 4096;
  while (!text.empty()) {
    std::string_view part = text.substr(0, slice);
    text.remove_prefix(part.size());
    char* at = nl::out_reserve(part.size() * 6);
    for (char c : part) {
      // Where char is signed, bytes from 0x80 up are negative; without the cast they would miss
      // the test below and give a negative index into hex.
      auto u = static_cast<unsigned char>(c);
      if (u == '"' || u == '\\') {
        *at++ = '\\';
        *at++ = c;
      } else if (u < 0x20 || u >= 0x80) {
        *at++ = '\\';
        *at++ = 'u';
        *at++ = '0';
        *at++ = '0';
        *at++ = hex[u >> 4];
        *at++ = hex[u & 15];
      } else {
        *at++ = c;
      }
    }
    nl::out_commit(at);
  }
}

void write_entry(const FoundEntry& entry, OutputForm form, bool first) {
  switch (form) {
  case OutputForm::plain: write_plain(entry); return;
  case OutputForm::full: write_full(entry, first); return;
  case OutputForm::json: write_json(entry); return;
  }
}

}  // namespace finder
