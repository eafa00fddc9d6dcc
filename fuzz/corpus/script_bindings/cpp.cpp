/*
 * Saves a two-line string list to a memory stream, rewinds, and hands up to ten bytes to a report
 * variable and the outline.
 */
#language C++Script
TStringList L;
TMemoryStream S;
string buf;
{
  L = TStringList.Create();
  L.Add("x");
  L.Add("y");
  S = TMemoryStream.Create();
  L.SaveToStream(S);
  S.Position = 0;
  S.Read(buf, 10);
  Report.Variables["Text"] = buf;
  Outline.AddItem(buf);
  L.Free();
  S.Free();
}
