/*
 * Checks the names and base class lists that are read from an object's run-time type records. The
 * small zoo hierarchy supplies the hard cases: a second base at another address, a virtual base
 * and a template. The tests go from plain names to paths, then to the raw descriptors, and last to
 * the clean-up of a type's spelling.
 */
#include "Base/TypeNames.h"

#include "Tests/Support/CapturedOutput.h"

#include <gtest/gtest.h>

namespace zoo
{

struct Animal
{
    virtual ~Animal() = default;
};
struct Swimmer
{
    virtual ~Swimmer() = default;
};
struct Bird : Animal
{
};
template <class T>
struct Diver : virtual Swimmer
{
};
struct Penguin : Bird, Diver<int>
{
};

} // namespace zoo

namespace
{

using namespace orvel::base;

TEST(TypeNames, NameTheMostDerivedClassFromAnyBase)
{
    const zoo::Penguin penguin;
    // This points into the middle of the penguin, so the name has to come from the complete object
    // and not from the pointer's static type.
    const zoo::Diver<int>* secondBase = &penguin;
    EXPECT_STREQ(GetQualifiedTypeName(secondBase), "zoo::Penguin");
    EXPECT_STREQ(GetUnqualifiedTypeName(secondBase), "Penguin");
    EXPECT_EQ(GetQualifiedTypeName(nullptr), nullptr);
    EXPECT_EQ(GetUnqualifiedTypeName(nullptr), nullptr);

    // As a class that was compiled without type records has it.
    const void* table[2] = {};
    // The variable plays an object whose first word is its vtable pointer. The type record is
    // looked up in the slot before that address, here table[0], which is null.
    const void* object = &table[1];
    EXPECT_STREQ(GetQualifiedTypeName(&object), "");
}

TEST(TypeNames, InheritancePathLeadsDownToTheNamedBase)
{
    // Names must match with their namespace, so plain "Animal" finds no path.
    const struct
    {
        const char *base, *path;
    } cases[] = {
        {"zoo::Penguin", "zoo::Penguin"},
        {"zoo::Animal", "zoo::Penguin.zoo::Bird.zoo::Animal"},
        {"zoo::Swimmer", "zoo::Penguin.zoo::Diver<int>.zoo::Swimmer"},
        {"Animal", nullptr},
    };
    const zoo::Penguin penguin;
    for (const auto& c : cases)
        EXPECT_STREQ(GetQualifiedInheritancePath(&penguin, c.base), c.path) << c.base;
    EXPECT_EQ(GetQualifiedInheritancePath(nullptr, "zoo::Animal"), nullptr);
}

TEST(TypeNames, HierarchyListsTheBasesDepthFirst)
{
    // Each number counts the direct and indirect bases, which follow their class in the list. Bird
    // at index 1 has one, so the next class beside it is at 1 + 1 + 1 = 3.
    const std::pair<const std::type_info&, unsigned> expected[] = {{typeid(zoo::Penguin), 4},
                                                                   {typeid(zoo::Bird), 1},
                                                                   {typeid(zoo::Animal), 0},
                                                                   {typeid(zoo::Diver<int>), 1},
                                                                   {typeid(zoo::Swimmer), 0}};
    const zoo::Penguin penguin;
    const auto* hierarchy = GetRTTIClassHierarchyDescriptor(GetRTTICompleteObjectLocatorFromClassPtr(&penguin));
    // A shorter list must end the test here, or the loop would read past its end.
    ASSERT_EQ(hierarchy->numBaseClasses, std::size(expected));
    for (unsigned i = 0; i < std::size(expected); ++i)
    {
        EXPECT_TRUE(*GetRTTITypeInfo(hierarchy->GetBaseClass(i)) == expected[i].first) << i;
        EXPECT_EQ(hierarchy->GetBaseClass(i)->numContainedBases, expected[i].second) << i;
    }
}

TEST(TypeNames, PointerNameLosesKeywordsAndStars)
{
    // Keywords and stars go inside the template argument as well as outside it.
    EXPECT_EQ(PtrNameToTypeName("class a::List<struct b::Item *> **"), "a::List<b::Item>");

    const test::CapturedOutput errors(std::cerr);
    EXPECT_EQ(PtrNameToTypeName(nullptr), "invalid type");
    EXPECT_EQ(errors.GetText(), "orvel::base::PtrNameToTypeName: Invalid type pointer.\n");
}

} // namespace
