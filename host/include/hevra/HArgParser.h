// Reads a command's arguments against its syntax: which flags were given,
// their arguments, the query and edit forms, and the arguments after the
// flags (objects).
#pragma once

#include <hevra/HArgList.h>
#include <hevra/HArrays.h>
#include <hevra/HStatus.h>
#include <hevra/HString.h>
#include <hevra/HSyntax.h>

#include <string>
#include <vector>

class HEVRA_API HArgParser {
public:
    // Fails when an argument is a flag the syntax does not have, when a flag
    // is missing an argument or an argument does not read as its type, or
    // when -q / -e is given to a syntax without that form. What could be
    // read before the fault stays readable.
    HArgParser(const HSyntax& syntax, const HArgList& args, HStatus* ReturnStatus = nullptr);

    // Distinct flags given (-q and -e not counted).
    unsigned int numberOfFlagsUsed() const;
    // `flag` is the short or the long name, with or without its '-'.
    bool isFlagSet(const char* flag, HStatus* ReturnStatus = nullptr) const;
    bool isQuery(HStatus* ReturnStatus = nullptr) const
    {
        if (ReturnStatus) *ReturnStatus = HStatus();
        return m_query;
    }
    bool isEdit(HStatus* ReturnStatus = nullptr) const
    {
        if (ReturnStatus) *ReturnStatus = HStatus();
        return m_edit;
    }

    // Argument `index` of the first use of `flag`.
    HStatus getFlagArgument(const char* flag, unsigned int index, HString& result) const;
    HStatus getFlagArgument(const char* flag, unsigned int index, int& result) const;
    HStatus getFlagArgument(const char* flag, unsigned int index, double& result) const;
    HStatus getFlagArgument(const char* flag, unsigned int index, bool& result) const;

    // The arguments that are not flags or flag arguments, in order.
    HStatus getObjects(HStringArray& result) const;
    unsigned int numberOfObjects() const { return static_cast<unsigned int>(m_objects.size()); }

    // Host side: why the parse failed ("" when it did not).
    const std::string& errorText() const { return m_error; }

private:
    struct Used {
        int flag;
        std::vector<unsigned int> argIndexes;
    };
    const Used* findUsed(const char* flag) const;

    HSyntax m_syntax;
    HArgList m_args;
    std::vector<Used> m_used;
    std::vector<unsigned int> m_objects;
    bool m_query = false, m_edit = false;
    std::string m_error;
};
