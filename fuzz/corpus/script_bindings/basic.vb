#language BasicScript
dim L, S, n
L = new TStringList
L.Add("one")
L.Sorted = true
S = new TMemoryStream
S.Write("abc", 3)
n = S.Seek(2, soFromBeginning)
Outline.AddItem("count " & (L.Count + n))
L.Free
S.Free
