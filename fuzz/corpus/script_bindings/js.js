#language JScript
var L = new TStringList();
var S = new TMemoryStream();
L.CommaText = "a,b,c";
L.SaveToStream(S);
S.Position = 0;
var M = new TMemIniFile("");
M.WriteString("A", "k", L.Text);
Report.Variables["k"] = M.ReadString("A", "k", "");
M.Free();
L.Free();
S.Free();
