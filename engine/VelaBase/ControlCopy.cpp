#include "VelaBase/ControlCopy.h"

#include "VelaBase/Control.h"
#include "VelaFormat/Filer.h"
#include "platform/Streams.h"


void CopyControlData(TVelaControl& source, TVelaControl& dest)
{
    TMemoryStream stream;
    TVelaFiler filer(&stream);
    source.WriteToFiler(filer);
    filer.Rewind();
    TVelaStatement header;  // the name and class of the source, which dest does not take
    if (filer.ReadStatement(header))
        dest.ReadFromFiler(filer);
}
