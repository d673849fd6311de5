#pragma once

#include "variants/variant.h"

#include <string>
#include <vector>

namespace varitask {

/// The lines of a document, each written with CR LF.
using DocumentLines = std::vector<std::string>;

/// The variant document kroN.html: head, title, every written task's row, the answer sheet and,
/// unless the answers go apart, the answers part.
DocumentLines variant_document(const Variant &v);

/// The answers part of a variant: its title and the key of every task, in a row or, for fraction
/// answers without options, in a column.
DocumentLines answers_part(const Variant &v);

/// The lines joined, each ended by CR LF.
std::string document_text(const DocumentLines &lines);

} // namespace varitask
