/// Names and ancestry of a class at run time, read from the compiler's type records.
///
/// An `object` is the address of a polymorphic object or of one of its polymorphic bases. A function that returns
/// `const char*` keeps the text until its next call.
#pragma once

#include "Base/Export.h"

#include <cstdint>
#include <string>
#include <typeinfo>

namespace orvel::base
{

/// One class of a hierarchy.
struct RTTIBaseClassDescriptor
{
    const std::type_info* type;
    std::uint32_t numContainedBases; ///< its direct and indirect bases, which follow it in the list
};

/// Lists a class and then all its bases, depth first.
struct ORVEL_API RTTIClassHierarchyDescriptor
{
    const RTTIBaseClassDescriptor* GetBaseClass(std::uint32_t index) const;

    std::uint32_t signature;  ///< always 0
    std::uint32_t attributes; ///< bit 0: multiple inheritance; bit 1: virtual inheritance
    std::uint32_t numBaseClasses;
    const RTTIBaseClassDescriptor* baseClasses;
};

/// Describes the most derived class of an object.
struct RTTICompleteObjectLocator
{
    const std::type_info* type;
    const RTTIClassHierarchyDescriptor* hierarchy;
};

/// The class with its namespaces, as in "orvel::sky::SkyNode". Null for a null object, empty without a type record.
ORVEL_API const char* GetQualifiedTypeName(const void* object);

/// What follows the last ':' of the qualified name.
ORVEL_API const char* GetUnqualifiedTypeName(const void* object);

/// Strips "class ", "struct " and the stars from the name of a pointer type.
ORVEL_API std::string PtrNameToTypeName(const char* pointerName);

/// The qualified names from the object's class down to the named base, joined by points. Null if it is no base.
ORVEL_API const char* GetQualifiedInheritancePath(const void* object, const char* baseName);
ORVEL_API const char* GetQualifiedInheritancePathFromVftable(const void* vftable, const char* baseName);
ORVEL_API const char* GetQualifiedInheritancePathFromCompleteObjectLocator(const RTTICompleteObjectLocator* locator,
                                                                           const char* baseName);

// The steps from an object to its records. Each gives null for null. Records live until the library is unloaded.
ORVEL_API const void* GetVftableFromClassPtr(const void* object);
ORVEL_API const RTTICompleteObjectLocator* GetRTTICompleteObjectLocator(const void* vftable);
ORVEL_API const RTTICompleteObjectLocator* GetRTTICompleteObjectLocatorFromClassPtr(const void* object);
ORVEL_API const RTTIClassHierarchyDescriptor* GetRTTIClassHierarchyDescriptor(const RTTICompleteObjectLocator* locator);
ORVEL_API const std::type_info* GetRTTITypeInfo(const RTTICompleteObjectLocator* locator);
ORVEL_API const std::type_info* GetRTTITypeInfo(const RTTIBaseClassDescriptor* baseClass);

} // namespace orvel::base
