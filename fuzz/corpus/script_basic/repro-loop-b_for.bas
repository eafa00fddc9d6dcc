Dim i
For i = -100000000 To 2 Step 0.5
Next
