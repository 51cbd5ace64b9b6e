// GCC lays out its type records by the Itanium C++ ABI (sections 2.5 and 2.9), on Linux and on Windows alike: the word
// before a virtual table's first slot points to a std::type_info, which in turn names the direct bases.
#include "Base/TypeNames.h"

#include <cxxabi.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace orvel::base
{

namespace
{

constexpr std::uint32_t MultipleInheritance = 1;
constexpr std::uint32_t VirtualInheritance = 2;

/// The records of one class: the ABI's tree of bases, flattened into a list.
class ClassRecords
{
public:
    // The list must be complete before its address is taken, because push_back can move the
    // elements.
    explicit ClassRecords(const std::type_info& type) : m_locator{&type, &m_hierarchy}
    {
        List(type);
        m_hierarchy.numBaseClasses = static_cast<std::uint32_t>(m_classes.size());
        m_hierarchy.baseClasses = m_classes.data();
    }
    // The locator points at m_hierarchy inside this same object, so a copy would point into the
    // original.
    ClassRecords(const ClassRecords&) = delete;

    const RTTICompleteObjectLocator* GetLocator() const { return &m_locator; }

private:
    // Adds the class, then each base with all of its own bases. If D derives from B and C, and B
    // from A, the list is D, B, A, C with 3, 1, 0, 0 contained bases. A base that is reached by
    // two paths is listed twice.
    void List(const std::type_info& type)
    {
        // An index stays valid while the recursion below grows the vector; a reference might not.
        const std::size_t index = m_classes.size();
        m_classes.push_back({&type, 0});
        // The ABI uses the first record for a lone public, non-virtual base at offset zero, and
        // the second for other classes with bases. A class without bases matches neither, which
        // ends the recursion.
        if (const auto* single = dynamic_cast<const abi::__si_class_type_info*>(&type))
            List(*single->__base_type);
        else if (const auto* several = dynamic_cast<const abi::__vmi_class_type_info*>(&type))
            ListBases(several->__base_info, several->__base_count);
        m_classes[index].numContainedBases = static_cast<std::uint32_t>(m_classes.size() - index - 1);
    }

    void ListBases(const abi::__base_class_type_info* bases, unsigned count)
    {
        // The count can be 1 here, for a lone base that is virtual or not public. The attributes
        // gather over all levels, so they describe the whole hierarchy and not just its top class.
        if (count > 1)
            m_hierarchy.attributes |= MultipleInheritance;
        for (unsigned i = 0; i < count; ++i)
        {
            if (bases[i].__is_virtual_p())
                m_hierarchy.attributes |= VirtualInheritance;
            List(*bases[i].__base_type);
        }
    }

    std::vector<RTTIBaseClassDescriptor> m_classes;
    RTTIClassHierarchyDescriptor m_hierarchy{};
    RTTICompleteObjectLocator m_locator;
};

const void* PointerAt(const void* address)
{
    const void* pointer;
    std::memcpy(&pointer, address, sizeof pointer);
    return pointer;
}

/// GCC writes neither "class " nor "struct " into a name.
std::string NameOf(const std::type_info& type)
{
    // The demangler allocates its result with malloc, so it must go back through free. It returns
    // null on failure, and the raw name then serves instead.
    const std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr),
                                                      std::free);
    return name ? name.get() : type.name();
}

void RemoveAll(std::string& text, std::string_view part)
{
    // The search resumes where the text was cut, since the rest has moved up to that place: both
    // stars of "**" are found.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

} // namespace

const RTTIBaseClassDescriptor* RTTIClassHierarchyDescriptor::GetBaseClass(std::uint32_t index) const
{
    return baseClasses + index;
}

const char* GetQualifiedTypeName(const void* object)
{
    static std::string name;
    if (!object)
        return nullptr;
    const std::type_info* type = GetRTTITypeInfo(GetRTTICompleteObjectLocatorFromClassPtr(object));
    name = type ? NameOf(*type) : "";
    return name.c_str();
}

const char* GetUnqualifiedTypeName(const void* object)
{
    // This text is separate from the one in GetQualifiedTypeName, but the call below replaces that
    // one too.
    static std::string name;
    const char* qualified = GetQualifiedTypeName(object);
    if (!qualified)
        return nullptr;
    const char* colon = std::strrchr(qualified, ':');
    name = colon ? colon + 1 : qualified;
    return name.c_str();
}

std::string PtrNameToTypeName(const char* pointerName)
{
    if (!pointerName)
    {
        std::cerr << "orvel::base::PtrNameToTypeName: Invalid type pointer." << std::endl;
        return "invalid type";
    }
    // The order matters: " *" goes before "*", so that "class Foo *" becomes "Foo" with no space
    // left at its end.
    std::string name = pointerName;
    for (const char* part : {"class ", "struct ", " *", "*"})
        RemoveAll(name, part);
    return name;
}

const char* GetQualifiedInheritancePath(const void* object, const char* baseName)
{
    return GetQualifiedInheritancePathFromVftable(GetVftableFromClassPtr(object), baseName);
}

const char* GetQualifiedInheritancePathFromVftable(const void* vftable, const char* baseName)
{
    return GetQualifiedInheritancePathFromCompleteObjectLocator(GetRTTICompleteObjectLocator(vftable), baseName);
}

const char* GetQualifiedInheritancePathFromCompleteObjectLocator(const RTTICompleteObjectLocator* locator,
                                                                 const char* baseName)
{
    static std::string path;
    const RTTIClassHierarchyDescriptor* hierarchy = GetRTTIClassHierarchyDescriptor(locator);
    if (!hierarchy || !baseName)
        return nullptr;

    const auto nameAt = [&](std::uint32_t i) { return NameOf(*GetRTTITypeInfo(hierarchy->GetBaseClass(i))); };
    std::uint32_t base = 0;
    // The search begins with the class itself, so its own name is a valid base and gives a path of
    // one name. If a base is listed twice, the first one decides the path.
    while (base < hierarchy->numBaseClasses && nameAt(base) != baseName)
        ++base;
    if (base == hierarchy->numBaseClasses)
        return nullptr;

    // The classes on the way are those whose run of bases reaches as far as the one that was asked for.
    std::string found;
    // In the list D, B, A, C with 3, 1, 0, 0 contained bases, A has index 2: D reaches 3 and B
    // reaches 2, which gives "D.B.A". For C at index 3, B falls short and the path is "D.C".
    for (std::uint32_t i = 0; i < base; ++i)
        if (i + hierarchy->GetBaseClass(i)->numContainedBases >= base)
            found += nameAt(i) + '.';
    // The sum is a new string before path changes, so baseName may be the text that an earlier
    // call returned.
    path = found + baseName;
    return path.c_str();
}

const void* GetVftableFromClassPtr(const void* object)
{
    return object ? PointerAt(object) : nullptr;
}

const RTTICompleteObjectLocator* GetRTTICompleteObjectLocator(const void* vftable)
{
    // One entry for each type record. The nodes of a map do not move, so a locator that was handed
    // out stays valid as others are added.
    static std::map<const std::type_info*, ClassRecords> records;
    if (!vftable)
        return nullptr;
    // The type record's address lies one pointer before the first slot, which is where an object's
    // table pointer leads.
    const auto* type = static_cast<const std::type_info*>(PointerAt(static_cast<const void* const*>(vftable) - 1));
    // The hierarchy is walked only when the type is new to the map.
    return type ? records.try_emplace(type, *type).first->second.GetLocator() : nullptr;
}

const RTTICompleteObjectLocator* GetRTTICompleteObjectLocatorFromClassPtr(const void* object)
{
    return GetRTTICompleteObjectLocator(GetVftableFromClassPtr(object));
}

const RTTIClassHierarchyDescriptor* GetRTTIClassHierarchyDescriptor(const RTTICompleteObjectLocator* locator)
{
    return locator ? locator->hierarchy : nullptr;
}

const std::type_info* GetRTTITypeInfo(const RTTICompleteObjectLocator* locator)
{
    return locator ? locator->type : nullptr;
}

const std::type_info* GetRTTITypeInfo(const RTTIBaseClassDescriptor* baseClass)
{
    return baseClass ? baseClass->type : nullptr;
}

} // namespace orvel::base
