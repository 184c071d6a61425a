#pragma once
// The analysis documents of the instruments' own files: each converts its
// file into a measurement file first (CAnalyseDoc::OpenForeignFile) and is
// otherwise the analysis document itself.

#include "app/analysis/AnalyseDoc.h"

template <int Kind>
class CAnalyseDocForeign : public CAnalyseDoc {
public:
    using CAnalyseDoc::CAnalyseDoc;
    bool OnOpenDocument(const std::string& path) override
    {
        std::string opened = path;
        return OpenForeignFile(Kind, opened) != 0;
    }
};

using CAnalyseDoc_DRT = CAnalyseDocForeign<CAnalyseDoc::kKindDrt>;
using CAnalyseDoc_FPP = CAnalyseDocForeign<CAnalyseDoc::kKindFpp>;
using CAnalyseDoc_FSD = CAnalyseDocForeign<CAnalyseDoc::kKindFsd>;
using CAnalyseDoc_DAT = CAnalyseDocForeign<CAnalyseDoc::kKindDat>;
// A CSV file: the framework's CSV import makes its measurement file.
using CAnalyseDoc_CSV = CAnalyseDocForeign<CAnalyseDoc::kKindOther>;
