#include "VelaBase/ControlCopy.h"

#include "VelaBase/Control.h"
#include "VelaUtils/Filer.h"
#include "platform/Streams.h"

#include <string>

void CopyControlData(TVelaControl& source, TVelaControl& dest)
{
    TMemoryStream stream;
    TVelaFiler filer(&stream);
    source.WriteToFiler(filer, "");
    filer.Rewind();
    std::string objectLine;  // the name and class of the source, which dest does not take
    if (filer.ReadLine(objectLine))
        dest.ReadFromFiler(filer);
}
