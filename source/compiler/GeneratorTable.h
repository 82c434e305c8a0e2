#pragma once
// A target's generators by element kind. The element table names each
// element's generator kind and form (ladder/ElementCodes.h) and, per target,
// whether the target generates it; the target's table gives the handler of
// each kind (or of one form of a kind) it can generate. The compiler looks
// the handler up here and never names an element to reach its generator.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <tuple>

#include "ladder/ElementCodes.h"

class LadderCompilerBase;

// One call of a generator: the cell (grid row and column), whether the
// network in front of it left a condition, the form of the kind the
// element's row names, and for copies the parameter the copy writes (a
// multi-copy's pairs).
struct GeneratorCall {
  int row = 0;
  int col = 0;
  bool inputcond = false;
  std::uint8_t variant = 0;
  int firstParam = 0;
};

using GeneratorHandler = bool (*)(LadderCompilerBase& compiler, const GeneratorCall& call);

class GeneratorTable {
 public:
  static constexpr int kEveryForm = -1;
  struct Entry {
    GeneratorKind kind;
    int variant;  // kEveryForm: the handler takes every form of the kind
    GeneratorHandler handler;
  };

  // Tables are built at compile time from lists of entries. Within one list
  // a kind and form is named once: a second entry would silently take the
  // first one's place, so a list that has one fails the build.
  constexpr GeneratorTable() = default;
  consteval GeneratorTable(std::initializer_list<Entry> entries) { SetList(entries); }
  // `shared`, then the target's `own` entries, which take the place of a
  // shared one of the same kind and form.
  consteval GeneratorTable(std::span<const Entry> shared, std::initializer_list<Entry> own) {
    SetList(shared);
    SetList(own);
  }
  // `shared`, then `written`, then `own`, each later list's entries in the
  // place of an earlier list's of the same kind and form. A target's own
  // entry may take a shared one's place (a target that generates it its own
  // way), but never a written one's: every target writes those, so a second
  // handler of the target's for one would silently replace the first, and a
  // table whose own list repeats one fails the build.
  consteval GeneratorTable(std::span<const Entry> shared, std::span<const Entry> written,
                           std::initializer_list<Entry> own) {
    const std::span<const Entry> ownList(own.begin(), own.size());
    if (!NoFormInBoth(written, ownList)) OwnListRepeatsAWrittenKindAndForm();
    SetList(shared);
    SetList(written);
    SetList(ownList);
  }

  // No two of `entries` name the same form of a kind; an entry for every
  // form of its kind names each of them.
  static constexpr bool EachFormOnce(std::span<const Entry> entries) {
    for (std::size_t i = 0; i < entries.size(); ++i)
      for (std::size_t j = 0; j < i; ++j)
        if (Overlap(entries[i], entries[j])) return false;
    return true;
  }

  // No entry of `a` names a form of a kind that an entry of `b` names.
  static constexpr bool NoFormInBoth(std::span<const Entry> a, std::span<const Entry> b) {
    for (const Entry& x : a)
      for (const Entry& y : b)
        if (Overlap(x, y)) return false;
    return true;
  }

  // The handler of `generator`; null when the target has none.
  constexpr GeneratorHandler Find(Generator generator) const {
    return generator.variant < kGeneratorVariants ? handlers[Index(generator.kind)][generator.variant] : nullptr;
  }

  // This table with `entry` in place of what it had there (tests that
  // watch one generator).
  constexpr GeneratorTable With(const Entry& entry) const {
    GeneratorTable copy = *this;
    copy.Set(entry);
    return copy;
  }

 private:
  static constexpr int Index(GeneratorKind kind) { return static_cast<int>(kind); }
  static constexpr bool Overlap(const Entry& a, const Entry& b) {
    return a.kind == b.kind && (a.variant == b.variant || a.variant == kEveryForm || b.variant == kEveryForm);
  }
  // Not constexpr: a table whose construction reaches it is no constant,
  // and the compiler names it in the error.
  static void ListNamesAKindAndFormTwice() {}
  static void OwnListRepeatsAWrittenKindAndForm() {}
  constexpr void SetList(std::initializer_list<Entry> entries) { SetList(std::span<const Entry>(entries.begin(), entries.size())); }
  constexpr void SetList(std::span<const Entry> entries) {
    if (!EachFormOnce(entries)) ListNamesAKindAndFormTwice();
    for (const Entry& entry : entries) Set(entry);
  }
  constexpr void Set(const Entry& entry) {
    auto& forms = handlers[Index(entry.kind)];
    if (entry.variant == kEveryForm)
      forms.fill(entry.handler);
    else
      forms[entry.variant] = entry.handler;
  }

  std::array<std::array<GeneratorHandler, kGeneratorVariants>, kGeneratorKinds> handlers{};
};

// Handlers made from a target's member functions, by what they take.
namespace generator {

template <class>
struct MemberOf;
template <class C, class... Args>
struct MemberOf<bool (C::*)(Args...)> {
  using Class = C;
  using Parameters = std::tuple<Args...>;
};
template <auto Member>
using ClassOf = typename MemberOf<decltype(Member)>::Class;
// The type of the member's parameter `n`.
template <auto Member, std::size_t n>
using ParameterOf = std::tuple_element_t<n, typename MemberOf<decltype(Member)>::Parameters>;

// bool (row)
template <auto Member>
bool Row(LadderCompilerBase& c, const GeneratorCall& g) {
  return (static_cast<ClassOf<Member>&>(c).*Member)(g.row);
}
// bool (row, col)
template <auto Member>
bool Cell(LadderCompilerBase& c, const GeneratorCall& g) {
  return (static_cast<ClassOf<Member>&>(c).*Member)(g.row, g.col);
}
// bool (row, inputcond)
template <auto Member>
bool Condition(LadderCompilerBase& c, const GeneratorCall& g) {
  return (static_cast<ClassOf<Member>&>(c).*Member)(g.row, g.inputcond);
}
// bool (row, col, inputcond)
template <auto Member>
bool CellCondition(LadderCompilerBase& c, const GeneratorCall& g) {
  return (static_cast<ClassOf<Member>&>(c).*Member)(g.row, g.col, g.inputcond);
}
// bool (row, firstParam)
template <auto Member>
bool Pair(LadderCompilerBase& c, const GeneratorCall& g) {
  return (static_cast<ClassOf<Member>&>(c).*Member)(g.row, g.firstParam);
}
// bool (row, Form): the element's form as the handler's enum.
template <auto Member>
bool Variant(LadderCompilerBase& c, const GeneratorCall& g) {
  return (static_cast<ClassOf<Member>&>(c).*Member)(g.row, static_cast<ParameterOf<Member, 1>>(g.variant));
}
// A form of a kind that compiles to nothing.
inline bool Nothing(LadderCompilerBase&, const GeneratorCall&) { return true; }

template <class Form>
constexpr GeneratorTable::Entry Of(GeneratorKind kind, Form form, GeneratorHandler handler) {
  return {kind, static_cast<int>(form), handler};
}
constexpr GeneratorTable::Entry Of(GeneratorKind kind, GeneratorHandler handler) {
  return {kind, GeneratorTable::kEveryForm, handler};
}

}  // namespace generator
